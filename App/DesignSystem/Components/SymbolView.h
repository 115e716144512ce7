#pragma once

#include <QWidget>

#include <string>

#include "DesignSystem/Tokens.h"

namespace pelx {

/// A symbol drawn in a token's colour, resolved at paint time. Decorative: hidden from
/// assistive technology. Main thread.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(std::string symbol, Token token, int side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    Token token_;
    int side_;
};

} // namespace pelx
