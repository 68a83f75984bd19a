#pragma once
// The three standard streams of a program, made safe before anything else is opened.

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (standard input for reading,
// the other two for writing). A program started with a standard stream closed ("2>&-") would
// otherwise hand that number to the next file it opens, and whatever it writes to the stream
// would land in that file: log lines among the results, error messages in the log. Call first
// thing in main. False when a closed descriptor could not be filled; the program should then stop.
bool OpenClosedStandardStreams();

// Whether descriptor `fd` (0, 1 or 2) was closed when OpenClosedStandardStreams filled it: a
// program whose results go to standard output can then tell that nobody receives them.
bool StandardStreamWasClosed(int fd);
