#pragma once
// Room for many records at once, backed by huge pages where the kernel offers them: on a virtual
// machine every first touch of a fresh 4 KiB page is costly, and 100,000 vault items touch some
// thirteen thousand of them. The advice is a hint only; nothing depends on it being taken.

#include <cstddef>
#include <vector>

namespace tarvek::core {

// Asks for huge pages under [data, data + bytes) (the whole pages inside it); ignores any refusal.
void advise_huge_pages(const void* data, std::size_t bytes);

// Reserves room for `more` elements beyond the current ones, and advises huge pages for that room.
template <class T>
void reserve_more(std::vector<T>& values, std::size_t more) {
    values.reserve(values.size() + more);
    advise_huge_pages(values.data() + values.size(), (values.capacity() - values.size()) * sizeof(T));
}

}  // namespace tarvek::core
