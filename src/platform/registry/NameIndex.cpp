// SPDX-License-Identifier: MIT
#include "registry/NameIndex.h"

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
    // walks through.
    hash ^= std::uint64_t{owner} * 0x9E3779B97F4A7C15u;
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 33;
    return static_cast<std::uint32_t>(hash);
}

std::size_t TNameIndex::SlotOf(std::size_t owner, QStringView name, std::uint32_t hash) const {
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t taken = FSlots[slot];
        if (taken == 0) {
            return slot;
        }
        const TEntry& entry = FEntries[taken - 1];
        if (entry.Hash == hash && entry.Owner == owner && SameName(taken - 1, name)) {
            return slot;
        }
    }
}

bool TNameIndex::SameName(std::size_t entry, QStringView name) const {
    return Name(entry).compare(name, Qt::CaseInsensitive) == 0;
}

std::optional<std::size_t> TNameIndex::Find(std::size_t owner, QStringView name) const {
    if (owner >= FOwners.size() || FOwners[owner].First == 0) {
        return std::nullopt;
    }
    const std::size_t first = FOwners[owner].First - 1;
    if (SameName(first, name)) {
        return first;
    }
    if (!FOwners[owner].Many) {
        return std::nullopt;
    }
    const std::uint32_t taken = FSlots[SlotOf(owner, name, HashOf(owner, name))];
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
    std::uint32_t hash = 0;
    if (holder.First == 0) {
        holder.First = static_cast<std::uint32_t>(entry + 1);
    } else {
        holder.Many = true;
        if (2 * (FEntries.size() + 1) > FSlots.size()) {
            Grow();
        }
        hash = HashOf(owner, name);
        FSlots[SlotOf(owner, name, hash)] = static_cast<std::uint32_t>(entry + 1);
    }
    FEntries.push_back(TEntry{static_cast<std::uint32_t>(owner), hash,
                              static_cast<std::uint32_t>(FNames.size()),
                              static_cast<std::uint32_t>(name.size())});
    FNames += name;
    return entry;
}

void TNameIndex::Reserve(std::size_t names, std::size_t characters, std::size_t owners) {
    FEntries.reserve(names);
    FNames.reserve(static_cast<qsizetype>(characters));
    FOwners.reserve(owners);
}

QStringView TNameIndex::Name(std::size_t entry) const {
    return QStringView(FNames).sliced(FEntries[entry].Start, FEntries[entry].Length);
}

void TNameIndex::Grow() {
    FSlots.assign(FSlots.empty() ? 16 : 2 * FSlots.size(), 0);
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t entry = 0; entry < FEntries.size(); ++entry) {
        if (FOwners[FEntries[entry].Owner].First == entry + 1) {
            continue;
        }
        std::size_t slot = FEntries[entry].Hash & mask;
        while (FSlots[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        FSlots[slot] = static_cast<std::uint32_t>(entry + 1);
    }
}
