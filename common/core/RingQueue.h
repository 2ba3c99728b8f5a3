#pragma once
// A double-ended queue in one ring of slots that keeps its storage while it
// empties and fills again, so that a queue in steady use (the worker's and a
// link's queue, a message's children) allocates nothing per item. The ring
// doubles when full; emptied after holding many items it gives the storage
// back. Iterators are invalidated by every change but erase's own result.

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

template <class T>
class NLX_RingQueue {
  public:
    template <bool kConst>
    class Iterator {
      public:
        using Queue = std::conditional_t<kConst, const NLX_RingQueue, NLX_RingQueue>;
        using Item = std::conditional_t<kConst, const T, T>;
        Iterator(Queue* queue, size_t index) : m_queue(queue), m_index(index) {}
        Item& operator*() const { return m_queue->At(m_index); }
        Iterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }
        bool operator!=(const Iterator& other) const { return m_index != other.m_index; }

      private:
        friend class NLX_RingQueue;
        Queue* m_queue;
        size_t m_index;  // from the front
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    bool empty() const { return m_count == 0; }
    size_t size() const { return m_count; }
    T& front() { return At(0); }
    const T& front() const { return At(0); }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, m_count); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_count); }

    void push_back(const T& item) {
        Reserve();
        At(m_count) = item;
        ++m_count;
    }
    void push_front(const T& item) {
        Reserve();
        m_head = (m_head + m_slots.size() - 1) & Mask();
        At(0) = item;
        ++m_count;
    }
    void pop_front() {
        At(0) = T();
        m_head = (m_head + 1) & Mask();
        --m_count;
        Emptied();
    }
    // Before 'at'; the later items move back by one.
    void insert(iterator at, const T& item) {
        Reserve();
        for (size_t i = m_count; i > at.m_index; --i) At(i) = std::move(At(i - 1));
        At(at.m_index) = item;
        ++m_count;
    }
    // The item after the erased one.
    iterator erase(iterator at) {
        for (size_t i = at.m_index; i + 1 < m_count; ++i) At(i) = std::move(At(i + 1));
        At(m_count - 1) = T();
        --m_count;
        Emptied();
        return at;
    }

  private:
    static constexpr size_t kFirstSlots = 8;
    // An emptied ring larger than this gives its storage back.
    static constexpr size_t kKeptSlots = 1024;

    size_t Mask() const { return m_slots.size() - 1; }
    T& At(size_t index) { return m_slots[(m_head + index) & Mask()]; }
    const T& At(size_t index) const { return m_slots[(m_head + index) & Mask()]; }

    void Reserve() {
        if (m_count < m_slots.size())
            return;
        std::vector<T> grown(m_slots.empty() ? kFirstSlots : m_slots.size() * 2);
        for (size_t i = 0; i < m_count; ++i) grown[i] = std::move(At(i));
        m_slots.swap(grown);
        m_head = 0;
    }
    void Emptied() {
        if (m_count == 0 && m_slots.size() > kKeptSlots) {
            std::vector<T>().swap(m_slots);
            m_head = 0;
        }
    }

    std::vector<T> m_slots;  // a power of two in size, or none
    size_t m_head = 0;
    size_t m_count = 0;
};
