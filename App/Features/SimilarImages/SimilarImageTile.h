#pragma once

#include <QWidget>

#include <memory>

#include "ImageSimilarity/SimilarGroup.h"
#include "ScreenParts/ScreenContext.h"

namespace pelx {

class Checkbox;

/// One image of a similar group, 150 points wide: its thumbnail (outlined in `review` while
/// selected; a double click opens Quick Look on it), the checkbox with the file's name (the
/// model decides, and may refuse, through `toggleSimilar`), the pixel size and file size, and
/// the folder. Its context menu holds the file actions. Main thread.
class SimilarImageTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 150;

    SimilarImageTile(const ScreenContext& context, size_t image, std::shared_ptr<const SimilarGroup> group,
                     QWidget* parent = nullptr);

    /// Shows the selection as the model holds it now.
    void refreshSelection();
    [[nodiscard]] const std::string& path() const { return image().path; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ScreenContext context_;
    [[nodiscard]] const SimilarImage& image() const { return group_->images[index_]; }

    size_t index_;
    std::shared_ptr<const SimilarGroup> group_;
    Checkbox* checkbox_;
    QWidget* outline_;
};

} // namespace pelx
