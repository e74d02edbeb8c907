#pragma once

// A keyword string as the input operations read it: blank-separated keywords, each
// optionally followed by ",alias"; an "_" starts the global names, which replace the
// names typed text is matched against, in order, while the shown names stay.

#include "OdString.h"

#include <vector>

class KeywordList {
public:
    struct Entry {
        OdString matchName;
        OdString alias;
        OdString displayName;
    };

    explicit KeywordList(const OdString& keywords);

    // The first entry, in list order, of which the text is a prefix of the match
    // name or the alias, ignoring case; -1 for none and for empty text.
    int find(const OdString& typed) const;
    // Throws OdEdKeyword (index, display name) when find succeeds.
    void check(const OdString& typed) const;

    int size() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const Entry& at(int index) const { return m_entries.at(static_cast<std::size_t>(index)); }

private:
    std::vector<Entry> m_entries;
};
