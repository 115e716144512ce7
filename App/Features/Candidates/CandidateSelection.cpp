/*
 * Changes the model's basket by editing a copy and handing it back, so the model receives each
 * change, however many items it covers, in one setBasket() call.
 */
#include "Features/Candidates/CandidateSelection.h"

#include "Model/AppModel.h"

namespace pelx::CandidateSelection {

bool isSelected(const AppModel& model, const std::string& path) { return model.basket().contains(path); }

void toggle(AppModel& model, const CleanupItem& item) {
    Basket basket = model.basket();
    // erase() returns how many entries it removed; 0 means the path was absent, so the item is
    // added.
    if (basket.erase(item.path) == 0) basket.emplace(item.path, item);
    model.setBasket(std::move(basket));
}

void select(AppModel& model, const std::vector<CleanupItem>& items) {
    if (items.empty()) return;
    Basket basket = model.basket();
    // When two items share a path, the later one stays.
    for (const CleanupItem& item : items) basket.insert_or_assign(item.path, item);
    model.setBasket(std::move(basket));
}

void deselect(AppModel& model, const std::vector<std::string>& paths) {
    Basket basket = model.basket();
    for (const std::string& path : paths) basket.erase(path);
    model.setBasket(std::move(basket));
}

} // namespace pelx::CandidateSelection
