#pragma once

#include "ScreenParts/Candidates/CandidateScreen.h"

namespace pelx {

/// The "Caches & Logs" section: the cache catalog's candidates by category under a candidate
/// header, or "Nothing to clean" once a load found none. Showing it loads the caches unless they
/// were loaded already. Main thread.
class CachesScreen : public CandidateScreen {
    Q_OBJECT
public:
    CachesScreen(const ScreenContext& context, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void rebuild() override;
};

} // namespace pelx
