#include "command_line/command_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <streambuf>

#include "platform/system/standard_streams.h"

// A write buffer over a descriptor. The first failed write ends the output: later text is
// dropped, and the error number is kept for finish().
class CommandOutput::Buffer final : public std::streambuf {
public:
    explicit Buffer(int fd) : fd_(fd) { setp(data_, data_ + sizeof data_); }
    ~Buffer() override {
        sync();
        if (fd_ >= 0) ::close(fd_);
    }

    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    // Writes out what the buffer holds; false once a write has failed.
    bool drain() {
        const char* next = pbase();
        const char* const end = pptr();
        if (fd_ < 0 && next < end) error_ = EBADF;  // the process had no standard output
        while (error_ == 0 && next < end) {
            const ssize_t wrote = ::write(fd_, next, static_cast<size_t>(end - next));
            if (wrote > 0)
                next += wrote;
            else if (wrote == 0)
                error_ = EIO;
            else if (errno != EINTR)
                error_ = errno;
        }
        setp(data_, data_ + sizeof data_);
        return error_ == 0;
    }

    int fd_;
    int error_ = 0;
    char data_[8192];
};

CommandOutput::CommandOutput() {
    std::signal(SIGPIPE, SIG_IGN);
    // A process started without a standard output has /dev/null in its place (see
    // OpenClosedStandardStreams): its results reach nobody, which the command reports.
    const int results =
        StandardStreamWasClosed(STDOUT_FILENO) ? -1 : ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    buffer_ = std::make_unique<Buffer>(results);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
}

CommandOutput::~CommandOutput() {
    stream_.reset();
    buffer_.reset();
}

std::ostream& CommandOutput::stream() { return *stream_; }

int CommandOutput::finish(int status, std::ostream& err) {
    stream_->flush();
    const int error = buffer_->error();
    if (error == 0 || error == EPIPE) return status;
    err << "huevista: cannot write the results to standard output: " << std::strerror(error) << std::endl;
    return status == 0 ? 1 : status;
}
