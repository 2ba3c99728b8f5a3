#include "video-pipeline/FFmpegSetup.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

#include "core/Lock.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

NLX_Lock& SetupLock() {
    static NLX_Lock lock;
    return lock;
}

bool g_setUp = false;

struct FFmpegMutex {
    NLX_Lock lock;
    int token = 0;
};

// FFmpeg may hand a line over in pieces: each thread gathers its own until
// the newline.
void LogCallback(void* context, int level, const char* format, va_list args) {
    if (level > av_log_get_level())
        return;
    thread_local std::string line;
    thread_local int printPrefix = 1;
    char piece[1024];
    av_log_format_line2(context, level, format, args, piece, sizeof(piece), &printPrefix);
    line += piece;
    if (line.empty() || line.back() != '\n')
        return;
    line.pop_back();
    std::wstring text;
    NLX_Utf8ToWide(line, text, NLX_CONVERT_REPLACE_SILENT);
    line.clear();
    NLX_LOG(NLX_LOG_ERROR, L"FFmpeg - %S", text);
}

}  // namespace

void NLX_VideoApiFFmpegStartup() {
    NLX_LockObject hold(SetupLock());
    av_log_set_callback(LogCallback);
    av_log_set_level(AV_LOG_PANIC);
    g_setUp = true;
}

void NLX_VideoApiFFmpegShutdown() {
    NLX_LockObject hold(SetupLock());
    // The callback stays: FFmpeg must not reach the console after the end.
    g_setUp = false;
}

bool NLX_VideoApiFFmpegIsSetUp() {
    NLX_LockObject hold(SetupLock());
    return g_setUp;
}

int NLX_VideoApiFFmpegLockManager(void** mutex, int operation) {
    switch (operation) {
        case 0: {
            FFmpegMutex* made = new (std::nothrow) FFmpegMutex();
            *mutex = made;
            return made != nullptr ? 0 : -12;
        }
        case 1: {
            FFmpegMutex* held = static_cast<FFmpegMutex*>(*mutex);
            held->lock.Enter(held->token);
            return 0;
        }
        case 2: {
            FFmpegMutex* held = static_cast<FFmpegMutex*>(*mutex);
            const int token = held->token;
            held->token = 0;
            held->lock.Leave(token);
            return 0;
        }
        case 3: {
            FFmpegMutex* held = static_cast<FFmpegMutex*>(*mutex);
            *mutex = nullptr;
            delete held;
            return 0;
        }
        default:
            return -1;
    }
}
