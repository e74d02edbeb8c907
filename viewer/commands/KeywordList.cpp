/*
 * Turns a keyword string into a list of entries and matches typed text against it. The constructor
 * reads blank-separated tokens, each with an optional comma and alias. Until a token starting with
 * "_", each token becomes an entry whose match and shown names are that token. After it, each
 * token replaces the match name of the next entry in order. find tests the entries in list order
 * for a case-insensitive prefix of the match name or alias, and check turns a hit into an
 * OdEdKeyword.
 */
#include "KeywordList.h"

#include "OdEdExceptions.h"

#include <QString>

namespace {

// Reads the token at pos (after blanks); pos ends on the character that ended it.
QString nextToken(const QString& text, int& pos)
{
    while (pos < text.size() && text.at(pos) == QLatin1Char(' '))
        ++pos;
    const int start = pos;
    while (pos < text.size() && text.at(pos) != QLatin1Char(' ') && text.at(pos) != QLatin1Char(','))
        ++pos;
    return text.mid(start, pos - start);
}

bool isPrefixOf(const QString& typed, const QString& name)
{
    if (name.isEmpty() || typed.size() > name.size())
        return false;
    return QString::compare(typed, name.left(typed.size()), Qt::CaseInsensitive) == 0;
}

} // namespace

KeywordList::KeywordList(const OdString& keywords)
{
    const QString text = keywords.toQString();
    int pos = 0;
    bool global = false;
    std::size_t nextGlobal = 0;
    while (pos < text.size()) {
        QString token = nextToken(text, pos);
        const bool hasAlias = pos < text.size() && text.at(pos) == QLatin1Char(',');
        QString alias;
        if (hasAlias) {
            ++pos;
            alias = nextToken(text, pos);
        }
        // After nextToken, an empty token with no comma after it can only mean the text has ended,
        // so nothing is added.
        if (token.isEmpty() && !hasAlias) {
            if (pos < text.size())
                ++pos;
            continue;
        }
        if (!global && token.startsWith(QLatin1Char('_'))) {
            global = true;
            token.remove(0, 1);
            if (token.isEmpty())
                continue;
        }
        // From the "_" token on, tokens beyond the number of entries are dropped: with "A B _x y
        // z", only A and B take x and y.
        if (global) {
            // A global token's alias is skipped.
            if (nextGlobal < m_entries.size() && !token.isEmpty())
                m_entries[nextGlobal++].matchName = OdString(token);
            continue;
        }
        m_entries.push_back(Entry{OdString(token), OdString(alias), OdString(token)});
    }
}

int KeywordList::find(const OdString& typed) const
{
    const QString text = typed.toQString();
    if (text.isEmpty())
        return -1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (isPrefixOf(text, m_entries[i].matchName.toQString()) || isPrefixOf(text, m_entries[i].alias.toQString()))
            return static_cast<int>(i);
    }
    return -1;
}

void KeywordList::check(const OdString& typed) const
{
    const int index = find(typed);
    if (index >= 0)
        throw OdEdKeyword(index, at(index).displayName);
}
