// The binary ring log as the program finds it on disk: the header's start
// and end positions and every record's length come from the file. Reading
// every record ends (104 or a damage status), and an entry read appends to
// the same ring without a fault.

#include "FuzzSupport.h"
#include "core/Buffer.h"
#include "core/Log.h"
#include "core/LogBinary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    NLX_BufferRam image;
    uint32_t count = static_cast<uint32_t>(size - 1);
    if (image.Write(data + 1, count) != NLX_STATUS_OK || image.RewindRead() != NLX_STATUS_OK)
        return 0;
    // The first byte picks the capacity the program expects: the file's own
    // size or the persistent log's.
    const uint32_t capacity = (data[0] & 1) != 0 ? NLX_PERSISTENT_LOG_CAPACITY : 0;
    NLX_ReaderWriterLogBinary ring(0, capacity, NLX_PERSISTENT_LOG_VERSION);
    ring.SetBuffer(&image);
    NLX_Status status = ring.Open();
    nlx_fuzz::CheckStatus(status, "Open");
    if (status != NLX_STATUS_OK)
        return 0;
    NLX_LogEntryHolder entry(new NLX_LogEntry());
    NLX_LogEntryHolder last(new NLX_LogEntry());
    bool any = false;
    for (uint32_t records = 0;; ++records) {
        nlx_fuzz::Require(records <= size, "every record takes at least one byte");
        status = ring.ReadNext(*entry.get());
        nlx_fuzz::CheckStatus(status, "ReadNext");
        if (status != NLX_STATUS_OK)
            break;
        last->Assign(*entry.get());
        any = true;
    }
    if (any)
        nlx_fuzz::CheckStatus(ring.Append(*last.get()), "Append");
    ring.SetBuffer(static_cast<NLX_Buffer*>(nullptr));
    return 0;
}
