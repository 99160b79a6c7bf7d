// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Names within owners (the keys below a key, the values in a section), found
// without regard to case, as the Windows registry finds them: two names are
// the same when QStringView::compare with Qt::CaseInsensitive says so, which
// folds each code point on its own (Qt 6.4). A settings file may hold hundreds
// of thousands of small keys, so the names share one buffer and adding a name
// allocates nothing of its own. Most owners hold one name (a key on the way
// down to another), so an owner's first name is kept beside the owner and
// only the names after it go into the hash table: a path of new keys never
// touches the table, whose slots are spread over memory by design.
// Numbers are 32 bits wide; a settings file is read only up to 64 MB, far
// below what they can count.
class TNameIndex {
public:
    // The entry of the name under the owner, or nothing.
    std::optional<std::size_t> Find(std::size_t owner, QStringView name) const;

    // Adds the name under the owner, which must not hold it yet, and returns
    // its entry. Entries are numbered from 0 in the order they were added.
    std::size_t Insert(std::size_t owner, QStringView name);

    // The entry of the name under the owner, added when it is not there; the
    // second is true when it was added. One look at the table, where Find and
    // then Insert would take two: a file of a million names pays for each
    // look with a miss of the processor's cache.
    std::pair<std::size_t, bool> FindOrInsert(std::size_t owner, QStringView name);

    // Room for so many names of so many characters in all, owned by up to
    // so many owners, of which so many go into the hash table (the names
    // after an owner's first), so that a file read at once grows nothing
    // piecemeal.
    void Reserve(std::size_t names, std::size_t characters, std::size_t owners,
                 std::size_t tableNames);

    // An entry's name, spelled as it was added, and its owner.
    QStringView Name(std::size_t entry) const;
    std::size_t Owner(std::size_t entry) const { return FEntries[entry].Owner; }

private:
    // Eight bytes a name and four an owner: a file of five million keys is
    // read at once, and on a fresh process every byte of its tables costs a
    // page fault on first touch. Names follow one another in FNames, so a
    // name ends where the next begins. Only names in the table keep their
    // hash, in their slot.
    struct TEntry {
        std::uint32_t Owner;
        std::uint32_t Start;
    };
    // An owner's first entry plus one (0 when it has none), with the top bit
    // set once it has more names, which are in the table.
    using TOwner = std::uint32_t;
    static constexpr TOwner Many = TOwner{1} << 31;

    static std::uint32_t HashOf(std::size_t owner, QStringView name);
    // The slot that holds the name, or the empty slot where it would go.
    std::size_t SlotOf(std::size_t owner, QStringView name, std::uint32_t hash) const;
    // The slot where an entry goes in a table that does not hold its name.
    std::size_t FreeSlot(std::uint32_t hash) const;
    void Grow(std::size_t size);
    // Adds the entry, already placed in the table when slot says where.
    std::size_t Append(std::size_t owner, QStringView name);

    bool SameName(std::size_t entry, QStringView name) const;

    std::vector<TEntry> FEntries;
    std::vector<TOwner> FOwners;
    QString FNames;
    // Entry numbers plus one, 0 for an empty slot, each with its name's
    // hash; the size is a power of two and at most three quarters of the
    // slots are taken, so a probe ends within a cache line or two.
    struct TSlot {
        std::uint32_t Entry = 0;
        std::uint32_t Hash = 0;
    };
    std::vector<TSlot> FSlots;
    std::size_t FInTable = 0;
    bool Full(std::size_t inTable) const { return 4 * inTable > 3 * FSlots.size(); }
};
