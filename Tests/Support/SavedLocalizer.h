#pragma once

#include <string>

#include "StorageAccounting/Localizer.h"

namespace pelx::test {

/// Keeps the localiser's bundle, locale and plural switch as they were when made and puts them
/// back when it goes away, so a test may change any of them freely.
class SavedLocalizer {
public:
    SavedLocalizer() = default;
    ~SavedLocalizer() {
        Localizer::setBundle(bundle_);
        Localizer::setLocale(locale_);
        Localizer::setStopsOnUncountedPlurals(stops_);
    }
    SavedLocalizer(const SavedLocalizer&) = delete;
    SavedLocalizer& operator=(const SavedLocalizer&) = delete;

private:
    std::string bundle_ = Localizer::bundle();
    std::string locale_ = Localizer::locale();
    bool stops_ = Localizer::stopsOnUncountedPlurals();
};

} // namespace pelx::test
