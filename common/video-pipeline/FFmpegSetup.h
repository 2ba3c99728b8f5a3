#pragma once
// FFmpeg's process-wide set-up. FFmpeg 5.1 locks for itself and needs no
// registration, so start-up only installs the process's one FFmpeg log
// callback at the panic level: FFmpeg never writes to the console, and what
// it reports arrives as Error entries of the framework log.

// Both are idempotent; they run on the user-interface thread at the
// program's start and end.
void NLX_VideoApiFFmpegStartup();
void NLX_VideoApiFFmpegShutdown();
// True between start-up and shutdown.
bool NLX_VideoApiFFmpegIsSetUp();

// The lock-manager callback of the FFmpeg generations that ask for one:
// 0 create (-12 when memory runs out), 1 obtain, 2 release, 3 destroy;
// another operation gives -1.
int NLX_VideoApiFFmpegLockManager(void** mutex, int operation);
