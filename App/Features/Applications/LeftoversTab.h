#pragma once

#include <string>

#include "ScreenParts/Candidates/CandidateScreen.h"

namespace pelx {

/// The "Leftover Files" tab: the candidate header over the Library items named after an
/// identifier no installed application answers to ("leftovers.list"). It never searches on its
/// own: before the first search it offers "Search"; a search that finds nothing says so; while
/// a later search runs the previous results stay listed. A search that could not read every
/// source and still lists some items shows its note above the list ("leftovers.note"): what it
/// lists is not all there may be. Main thread.
class LeftoversTab : public CandidateScreen {
    Q_OBJECT
public:
    explicit LeftoversTab(const ScreenContext& context, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    /// Shows `note` in the bar above the list; an empty note hides the bar.
    void showNote(const std::string& note);
    /// What a search that found nothing says: where it looked, and that everything matched only
    /// when it could check everything.
    std::string emptyMessage();

    QWidget* noteBar_;
    QWidget* note_ = nullptr;
    std::string shownNote_;
};

} // namespace pelx
