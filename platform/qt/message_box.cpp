/*
 * Builds, runs and evaluates message boxes. ShowMessageBox chains the steps: MakeMessageBox sets
 * up the box, exec blocks until it closes, and AnswerOf reads the result from the box itself. A
 * caller that runs the box in its own way can use the first and last steps alone.
 */
#include "platform/qt/message_box.h"

#include <QAbstractButton>

namespace quillo::platform {

namespace {

QMessageBox::Icon QtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::kStop:
            return QMessageBox::Critical;
        case MessageIcon::kQuestion:
            return QMessageBox::Question;
        case MessageIcon::kExclamation:
            return QMessageBox::Warning;
        case MessageIcon::kInformation:
            return QMessageBox::Information;
        case MessageIcon::kNone:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

MessageIcon MessageIconFromCode(int32_t code) {
    // Codes are matched whole, not as bit flags: 48 gives the exclamation icon, 49 gives none.
    switch (code) {
        case 16:
            return MessageIcon::kStop;
        case 32:
            return MessageIcon::kQuestion;
        case 48:
            return MessageIcon::kExclamation;
        case 64:
            return MessageIcon::kInformation;
        default:
            return MessageIcon::kNone;
    }
}

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, const QString& caption,
                                            MessageIcon icon, MessageButtons buttons) {
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(caption);
    // Texts carry names and ids from the network; they must not be read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setIcon(QtIcon(icon));
    if (buttons == MessageButtons::kYesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        // The buttons must exist before they can be named as default or escape button. AnswerOf
        // relies on the escape button set here when no click was recorded.
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
    }
    return box;
}

MessageAnswer AnswerOf(const QMessageBox& box) {
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == nullptr) clicked = box.escapeButton();
    // The null test is needed because an OK box has no Yes button: without it, null would equal
    // null and count as Yes.
    if (clicked != nullptr && clicked == box.button(QMessageBox::Yes)) return MessageAnswer::kYes;
    // Any other way out of a Yes/No box counts as No.
    if (box.button(QMessageBox::No) != nullptr) return MessageAnswer::kNo;
    return MessageAnswer::kOk;
}

MessageAnswer ShowMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                             MessageButtons buttons) {
    // The box has no parent, so this pointer owns it and keeps it alive until AnswerOf has read
    // it.
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(text, caption, icon, buttons);
    box->exec();
    return AnswerOf(*box);
}

}  // namespace quillo::platform
