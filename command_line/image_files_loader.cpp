// Finds and loads the image module once per process.

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "command_line/image_files.h"

namespace {

constexpr const char* kModuleName = "libhv_image_files.so";

// The stack of a thread that a library starts while it loads, under an address-space limit.
constexpr std::size_t kLoadingThreadStack = 256 * 1024;

// How long a trial load may take before it is given up: far beyond any real load (tens of
// milliseconds), it only ends one that will never end.
constexpr int kTrialLoadLimitMs = 120000;

// dlopen, with the threads that the libraries' initialisers start given small stacks under an
// address-space limit: some thread pools wait for ever on a thread they failed to start (they
// wait for work the program never gives them, so a small stack does).
void* Open(const std::string& path, bool limited) {
    pthread_attr_t previous, small;
    const bool smallStacks =
        limited && ::pthread_getattr_default_np(&previous) == 0 && ::pthread_attr_init(&small) == 0 &&
        ::pthread_attr_setstacksize(&small, kLoadingThreadStack) == 0 && ::pthread_setattr_default_np(&small) == 0;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (smallStacks) ::pthread_setattr_default_np(&previous);
    return handle;
}

// Whether the module loads, tried in a child copy of this process, which is this process as it
// is now (the caller has started no thread). Under an address-space limit a library may fit
// while its initialiser then finds no memory for its own data, and crashes the process that
// loads it, or the C library ends it (it cannot allocate a library's thread-local data). The
// child ends with its answer, never runs anything else, and says nothing. True when it loaded,
// or refused cleanly (the real load then gives the loader's message), or could not be tried.
bool LoadsInACopy(const std::string& path) {
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0) return true;
    const pid_t child = ::fork();
    if (child == 0) {
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(nowhere, STDERR_FILENO);
        const struct rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const char loaded = Open(path, true) != nullptr ? 'y' : 'n';
        (void)!::write(answer[1], &loaded, 1);
        ::_exit(0);
    }
    ::close(answer[1]);
    if (child < 0) {
        ::close(answer[0]);
        return true;
    }
    struct pollfd ready = {answer[0], POLLIN, 0};
    int polled;
    while ((polled = ::poll(&ready, 1, kTrialLoadLimitMs)) < 0 && errno == EINTR) {}
    char loaded = 0;
    const bool answered = polled > 0 && ::read(answer[0], &loaded, 1) == 1;
    ::close(answer[0]);
    if (!answered) ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    return answered;
}

// Loads the module. Under an address-space limit it is loaded only after a copy of the process
// loaded it, and a library that does not fit is said to be short of memory.
void* OpenModule(const std::string& path, std::string* failure) {
    const bool limited = ImageFilesLoadFirst();
    if (limited && !LoadsInACopy(path)) {
        *failure = "cannot load the image library: not enough memory to load it";
        return nullptr;
    }
    void* handle = Open(path, limited);
    if (handle == nullptr) {
        const char* why = dlerror();
        const std::string text = why ? why : path;
        if (limited && text.find("failed to map segment") != std::string::npos)
            *failure = "cannot load the image library: not enough memory (" + text + ")";
        else
            *failure = "cannot load the image library: " + text;
    }
    return handle;
}

std::string ModulePath() {
    if (const char* setting = std::getenv("HUEVISTA_IMAGE_LIBRARY"); setting && *setting) return setting;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = exe.parent_path() / kModuleName;
        if (std::filesystem::exists(beside, ec)) return beside.string();
    }
#ifdef HUEVISTA_IMAGE_LIBRARY_BUILD_PATH
    // Developer builds and tests: the module of the build tree.
    return HUEVISTA_IMAGE_LIBRARY_BUILD_PATH;
#else
    return kModuleName;
#endif
}

}  // namespace

bool ImageFilesLoadFirst() {
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

ImageFiles* LoadImageFiles(std::string* message) {
    static std::once_flag once;
    static ImageFiles* files = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        const std::string path = ModulePath();
        // Never unloaded: the images it made may outlive any caller.
        void* handle = OpenModule(path, &failure);
        if (handle == nullptr) return;
        using Entry = ImageFiles* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(handle, HUEVISTA_IMAGE_FILES_ENTRY));
        if (entry == nullptr) {
            failure = "cannot load the image library " + path + ": it has no " HUEVISTA_IMAGE_FILES_ENTRY;
            return;
        }
        files = entry();
    });
    if (files == nullptr && message != nullptr) *message = failure;
    return files;
}
