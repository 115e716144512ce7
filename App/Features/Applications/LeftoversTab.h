#pragma once

#include <string>

#include "ScreenParts/Candidates/CandidateScreen.h"

namespace pelx {

/// The "Leftover Files" tab: the candidate header over the Library items named after an
/// identifier no installed application answers to ("leftovers.list"). It never searches on its
/// own: before the first search it offers "Search"; a search that finds nothing says so; while
/// a later search runs the previous results stay listed. Main thread.
class LeftoversTab : public CandidateScreen {
    Q_OBJECT
public:
    explicit LeftoversTab(const ScreenContext& context, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    /// What a search that found nothing says: where it looked, and that everything matched only
    /// when it could check everything.
    std::string emptyMessage();
};

} // namespace pelx
