#pragma once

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
};

} // namespace pelx
