#pragma once

#include "ScreenParts/Candidates/CandidateScreen.h"

class QComboBox;

namespace pelx {

/// The "Downloads" section: the entries of the Downloads folder that pass the "Added" filter,
/// grouped by kind, as cleanup candidates under a candidate header that covers only what the
/// filter lets through; when the load failed, a title saying what happened ("Nothing is offered
/// from Downloads" for a folder withheld as another's place, "Downloads is missing", "Downloads
/// is not readable") with the model's message beneath; "Nothing here" when nothing passes. The
/// filter lives as long as the screen and never reloads the folder; showing the screen loads it
/// unless it was loaded (or failed) already. Main thread.
class DownloadsScreen : public CandidateScreen {
    Q_OBJECT
public:
    DownloadsScreen(const ScreenContext& context, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void rebuild() override;

private:
    QComboBox* added_;
};

} // namespace pelx
