/*
 * Joins the writer, its recorder and two further connections on one history file. Open starts the
 * writer first, and Read flushes it before handing out the reader.
 */
#include "storage/history/history.h"

#include "platform/files.h"
#include "storage/files/settings_folder.h"

namespace quillo::history {

History::History(WriterPacing pacing) : writer_(pacing), recorder_(writer_) {}

History::~History() { writer_.Stop(); }

std::string History::DefaultPath() {
    const std::string folder = DefaultDataFolder();
    return folder.empty() ? std::string() : folder + "/history.sqlite";
}

bool History::Open(const std::string& path) {
    // A bare file name, or a file directly under the root, has no folder to make.
    const size_t slash = path.rfind('/');
    if (path.empty() || (slash != std::string::npos && slash > 0 &&
                         !platform::MakePrivateFolder(path.substr(0, slash))))
        return false;
    // The writer creates the tables; the reader opens the finished file.
    if (!writer_.Start(path)) return false;
    // Stops the writer again, so a failed Open leaves no writer running.
    if (!reader_.Open(path) || !outbox_.Open(path)) {
        writer_.Stop();
        return false;
    }
    path_ = path;
    return true;
}

HistoryDatabase& History::Read() {
    writer_.Flush();
    return reader_;
}

}  // namespace quillo::history
