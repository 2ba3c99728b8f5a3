#pragma once
// A process-wide pool of idle objects of one class, so that the busy message
// classes and the completion task are not allocated for every exchange. At
// most 10 objects are kept; a released object resets itself before it is kept.

#include <cstdint>
#include <new>
#include <string>

#include "core/Lock.h"
#include "core/SourceFile.h"
#include "core/Status.h"

inline constexpr uint32_t NLX_OBJECT_POOL_SIZE = 10;

struct NLX_ObjectPoolCounters {
    uint32_t held = 0;
    uint32_t highWater = 0;
    uint32_t allocated = 0;
    uint32_t rejected = 0;
    uint32_t taken = 0;
    uint32_t returned = 0;
};

// T offers a default constructor and NLX_Status ResetForReuse().
template <class T>
class NLX_ObjectPool {
  public:
    explicit NLX_ObjectPool(const wchar_t* name) : m_name(name) {}
    ~NLX_ObjectPool() { Drain(); }
    NLX_ObjectPool(const NLX_ObjectPool&) = delete;
    NLX_ObjectPool& operator=(const NLX_ObjectPool&) = delete;

    // An idle object, or a new one (101 when it cannot be allocated).
    NLX_Status Acquire(T*& object) {
        {
            NLX_LockObject hold(m_lock);
            if (m_counters.held > 0) {
                object = m_idle[--m_counters.held];
                m_idle[m_counters.held] = nullptr;
                ++m_counters.taken;
                return NLX_STATUS_OK;
            }
            ++m_counters.allocated;
        }
        object = new (std::nothrow) T();
        return object ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }

    // Keeps the object after its reset: 104 when the pool is full, or the
    // reset's failure. On any failure the caller still owns (and deletes) it.
    NLX_Status Return(T* object) {
        NLX_LockObject hold(m_lock);
        if (m_counters.held >= NLX_OBJECT_POOL_SIZE) {
            ++m_counters.rejected;
            return NLX_STATUS_NO_MORE_ITEMS;
        }
        NLX_Status status = object->ResetForReuse();
        if (status != NLX_STATUS_OK) {
            ++m_counters.rejected;
            return status;
        }
        m_idle[m_counters.held++] = object;
        ++m_counters.returned;
        if (m_counters.held > m_counters.highWater)
            m_counters.highWater = m_counters.held;
        return NLX_STATUS_OK;
    }

    // Deletes the idle objects (counters stay).
    void Drain() {
        NLX_LockObject hold(m_lock);
        while (m_counters.held > 0) {
            delete m_idle[--m_counters.held];
            m_idle[m_counters.held] = nullptr;
        }
    }

    NLX_ObjectPoolCounters GetCounters() const {
        NLX_LockObject hold(m_lock);
        return m_counters;
    }
    const std::wstring& GetName() const { return m_name; }

  private:
    std::wstring m_name;
    mutable NLX_Lock m_lock;
    T* m_idle[NLX_OBJECT_POOL_SIZE] = {};
    NLX_ObjectPoolCounters m_counters;
};
