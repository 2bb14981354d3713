// One QApplication for the whole test program, on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

// Registers a gtest environment that builds the QApplication before the first test runs and
// destroys it after the last, since widgets need a living application object.
class QtApplication : public ::testing::Environment {
public:
    void SetUp() override {
        // Qt picks its platform plugin while the QApplication is constructed, so this has to come
        // first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    // QApplication refers to argc and argv for as long as it lives, so they are members rather
    // than locals of SetUp.
    int argc_ = 1;
    char name_[24] = "quillo_ui_chat_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new QtApplication);

}  // namespace
