#pragma once
// HV_THREAD_SANITIZER is 1 in builds with ThreadSanitizer. oneTBB is not built with it, and it
// cannot see oneTBB's internal synchronisation: under it the compute layer runs its work on the
// committing thread.

#if defined(__SANITIZE_THREAD__)
#define HV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HV_THREAD_SANITIZER 1
#endif
#endif
#ifndef HV_THREAD_SANITIZER
#define HV_THREAD_SANITIZER 0
#endif
