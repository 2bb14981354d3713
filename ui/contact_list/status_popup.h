// The small window that shows a selected contact's status text below its item: a top-most
// bordered label that never takes the focus. A text too wide for the space up to the right edge
// of the main window's client area is shortened and ends in "...".
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QString>

class QWidget;

namespace quillo::ui {

// text as it fits in width pixels: whole, or cut by one character at a time until the rest
// followed by "..." fits (just "..." when nothing of it does).
QString FitWithEllipsis(const QString& text, const QFontMetrics& metrics, int width);

class StatusPopup {
  public:
    StatusPopup() = default;
    ~StatusPopup();
    StatusPopup(const StatusPopup&) = delete;
    StatusPopup& operator=(const StatusPopup&) = delete;

    // Shows text with its top-left corner at the screen point, in the owner's font, cut to end
    // before right (a screen x coordinate).
    void Show(QWidget& owner, const QString& text, QPoint top_left, int right);
    void Hide();

    bool IsShown() const { return label_ != nullptr; }
    // The text shown, or empty.
    QString Text() const;
    // The window while shown (tests), else null.
    QWidget* Window() const;

  private:
    QPointer<QLabel> label_;
};

}  // namespace quillo::ui
