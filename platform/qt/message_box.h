// The messenger's message boxes: a caption, a plain text, the icon named by its classic number
// (stop 16, question 32, exclamation 48, information 64) and OK or Yes/No. They have no owner.
#pragma once

#include <QMessageBox>
#include <QString>
#include <cstdint>
#include <memory>

namespace quillo::platform {

enum class MessageIcon : int32_t {
    kNone = 0,
    kStop = 16,
    kQuestion = 32,
    kExclamation = 48,
    kInformation = 64,
};

// The icon of a number as the program's records carry it; unknown numbers give none.
MessageIcon MessageIconFromCode(int32_t code);

enum class MessageButtons { kOk, kYesNo };
enum class MessageAnswer { kOk, kYes, kNo };

// The box, ready to run. The text is shown as written, never as markup. Yes/No boxes answer No
// to Escape.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, const QString& caption,
                                            MessageIcon icon,
                                            MessageButtons buttons = MessageButtons::kOk);

// Runs the box modally (a nested event loop) and returns the answer.
MessageAnswer ShowMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                             MessageButtons buttons = MessageButtons::kOk);

// What a finished box answered (the button clicked, or the escape answer).
MessageAnswer AnswerOf(const QMessageBox& box);

}  // namespace quillo::platform
