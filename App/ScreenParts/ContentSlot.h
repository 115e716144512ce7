#pragma once

#include <QWidget>

namespace pelx {

/// A place in a layout whose content is rebuilt whenever the model values it shows change: the
/// new content replaces the old one, which is deleted. Main thread.
class ContentSlot : public QWidget {
    Q_OBJECT
public:
    explicit ContentSlot(QWidget* parent = nullptr);
    /// Shows `content` (taking ownership) instead of what was shown.
    void setContent(QWidget* content);
    [[nodiscard]] QWidget* content() const { return content_; }

private:
    QWidget* content_ = nullptr;
};

} // namespace pelx
