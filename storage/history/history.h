// The history as the programs use it: the file in the user's data folder, the writer thread
// behind the session manager's message log, and a reading connection for the chat window, the
// search and the commands. Reads first wait for what is queued, so they see every message
// handed over before them.
#pragma once

#include <string>

#include "storage/history/history_database.h"
#include "storage/history/history_outbox.h"
#include "storage/history/history_recorder.h"
#include "storage/history/history_writer.h"

namespace quillo::history {

class History {
  public:
    explicit History(WriterPacing pacing = {});
    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // $XDG_DATA_HOME/Quillo/history.sqlite (or below ~/.local/share); empty when no home is
    // known.
    static std::string DefaultPath();

    // Makes the folder (0700) and opens the file; false when it cannot (nothing is kept then).
    bool Open(const std::string& path);
    bool IsOpen() const { return reader_.IsOpen(); }
    const std::string& Path() const { return path_; }

    // The log to give the session manager.
    HistoryRecorder& Recorder() { return recorder_; }
    // The reading connection, once everything queued so far is written.
    HistoryDatabase& Read();
    // The outbox on the same file, with a connection of its own.
    HistoryOutbox& Outbox() { return outbox_; }

  private:
    std::string path_;
    HistoryWriter writer_;
    HistoryRecorder recorder_;
    HistoryDatabase reader_;
    HistoryOutbox outbox_;
};

}  // namespace quillo::history
