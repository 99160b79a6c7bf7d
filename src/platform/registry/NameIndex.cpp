// SPDX-License-Identifier: MIT
#include "registry/NameIndex.h"

#include <QRandomGenerator>

std::uint32_t TNameIndex::HashOf(std::size_t owner, QStringView name) {
    // FNV-1a over the folded code points, so that names that differ only in
    // case meet in one slot without a folded copy being made.
    std::uint64_t hash = 0xCBF29CE484222325u;
    const auto add = [&hash](char32_t unit) {
        hash ^= unit;
        hash *= 0x100000001B3u;
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // Most names are ASCII, whose folding is plain lower case.
        if (const char16_t u = c.unicode(); u < 0x80) {
            add(u >= u'A' && u <= u'Z' ? u + (u'a' - u'A') : u);
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            add(QChar::toCaseFolded(QChar::surrogateToUcs4(c, name[i + 1])));
            ++i;
        } else {
            add(c.toCaseFolded().unicode());
        }
    }
    // Many keys share a short name ("Settings", "k") under different owners,
    // so the owner is mixed through every bit before the low bits pick the
    // slot; a plain combination leaves runs of neighbours that a linear probe
    // walks through. So is a seed of this process's own: names chosen to
    // crowd one stretch of the table, which a fixed function would let a file
    // do, would make each probe walk the whole crowd.
    static const std::uint64_t Seed = QRandomGenerator::system()->generate64();
    hash ^= Seed;
    hash ^= std::uint64_t{owner} * 0x9E3779B97F4A7C15u;
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 33;
    return static_cast<std::uint32_t>(hash);
}

std::size_t TNameIndex::SlotOf(std::size_t owner, QStringView name, std::uint32_t hash) const {
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const TSlot& taken = FSlots[slot];
        if (taken.Entry == 0) {
            return slot;
        }
        if (taken.Hash == hash && FEntries[taken.Entry - 1].Owner == owner &&
            SameName(taken.Entry - 1, name)) {
            return slot;
        }
    }
}

bool TNameIndex::SameName(std::size_t entry, QStringView name) const {
    return Name(entry).compare(name, Qt::CaseInsensitive) == 0;
}

std::optional<std::size_t> TNameIndex::Find(std::size_t owner, QStringView name) const {
    if (owner >= FOwners.size() || FOwners[owner] == 0) {
        return std::nullopt;
    }
    const std::size_t first = (FOwners[owner] & ~Many) - 1;
    if (SameName(first, name)) {
        return first;
    }
    if (!(FOwners[owner] & Many)) {
        return std::nullopt;
    }
    const std::uint32_t taken = FSlots[SlotOf(owner, name, HashOf(owner, name))].Entry;
    if (taken == 0) {
        return std::nullopt;
    }
    return taken - 1;
}

std::size_t TNameIndex::Insert(std::size_t owner, QStringView name) {
    const std::size_t entry = FEntries.size();
    if (owner >= FOwners.size()) {
        FOwners.resize(owner + 1);
    }
    TOwner& holder = FOwners[owner];
    if (holder == 0) {
        holder = static_cast<TOwner>(entry + 1);
    } else {
        holder |= Many;
        // Sized by the names in the table alone: in a file of long chains of
        // keys nearly every name is the first of its owner.
        if (Full(FInTable + 1)) {
            Grow(FSlots.empty() ? 16 : 2 * FSlots.size());
        }
        ++FInTable;
        const std::uint32_t hash = HashOf(owner, name);
        FSlots[FreeSlot(hash)] = TSlot{static_cast<std::uint32_t>(entry + 1), hash};
    }
    return Append(owner, name);
}

std::pair<std::size_t, bool> TNameIndex::FindOrInsert(std::size_t owner, QStringView name) {
    if (owner >= FOwners.size() || FOwners[owner] == 0 ||
        SameName((FOwners[owner] & ~Many) - 1, name) || Full(FInTable + 1)) {
        // An owner's first name, the name beside the owner, or a table about
        // to grow: the plain way.
        if (const std::optional<std::size_t> found = Find(owner, name)) {
            return {*found, false};
        }
        return {Insert(owner, name), true};
    }
    const std::uint32_t hash = HashOf(owner, name);
    const std::size_t slot = SlotOf(owner, name, hash);
    if (FOwners[owner] & Many && FSlots[slot].Entry != 0) {
        return {FSlots[slot].Entry - 1, false};
    }
    // Not in the table, and the slot is the empty one where it goes.
    FOwners[owner] |= Many;
    ++FInTable;
    FSlots[slot] = TSlot{static_cast<std::uint32_t>(FEntries.size() + 1), hash};
    return {Append(owner, name), true};
}

std::size_t TNameIndex::Append(std::size_t owner, QStringView name) {
    const std::size_t entry = FEntries.size();
    FEntries.push_back(
        TEntry{static_cast<std::uint32_t>(owner), static_cast<std::uint32_t>(FNames.size())});
    FNames += name;
    return entry;
}

void TNameIndex::Reserve(std::size_t names, std::size_t characters, std::size_t owners,
                         std::size_t tableNames) {
    FEntries.reserve(names);
    FNames.reserve(static_cast<qsizetype>(characters));
    FOwners.reserve(owners);
    std::size_t wanted = 16;
    while (4 * tableNames > 3 * wanted) {
        wanted *= 2;
    }
    if (tableNames > 0 && wanted > FSlots.size()) {
        Grow(wanted);
    }
}

QStringView TNameIndex::Name(std::size_t entry) const {
    const std::size_t start = FEntries[entry].Start;
    const std::size_t end = entry + 1 < FEntries.size() ? FEntries[entry + 1].Start
                                                        : static_cast<std::size_t>(FNames.size());
    return QStringView(FNames).sliced(static_cast<qsizetype>(start),
                                      static_cast<qsizetype>(end - start));
}

std::size_t TNameIndex::FreeSlot(std::uint32_t hash) const {
    const std::size_t mask = FSlots.size() - 1;
    std::size_t slot = hash & mask;
    while (FSlots[slot].Entry != 0) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

void TNameIndex::Grow(std::size_t size) {
    std::vector<TSlot> old(size);
    old.swap(FSlots);
    for (const TSlot& taken : old) {
        if (taken.Entry != 0) {
            FSlots[FreeSlot(taken.Hash)] = taken;
        }
    }
}
