#pragma once
// The command line's own standard output. The plug-in's log writes each line to the process's
// standard output; in this host the command line owns the terminal, so a command's results
// (tables, "Rendered ...", "Exported ...") keep the standard output the process was started with,
// and everything else written to descriptor 1 (the log, child programs) goes to standard error.
// A reader that goes away (a closed pipe) ends the results, not the process.

#include <memory>
#include <ostream>

class CommandOutput {
public:
    // Keeps the process's standard output for the results (on a private descriptor, closed in
    // child programs), points descriptor 1 at standard error and ignores SIGPIPE. Make one, before
    // anything is logged. A process started without a standard output has no results stream:
    // finish reports that nothing could be written.
    CommandOutput();
    ~CommandOutput();
    CommandOutput(const CommandOutput&) = delete;
    CommandOutput& operator=(const CommandOutput&) = delete;

    // Where the command writes its results.
    std::ostream& stream();

    // Flushes the results and answers the command's exit status: `status`, except that a write
    // that failed for another reason than a closed pipe is reported on `err` and turns 0 into 1.
    int finish(int status, std::ostream& err);

private:
    class Buffer;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
};
