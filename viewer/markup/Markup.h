#pragma once

// The markup state a document keeps: its list of markups and the markup being made.
// The review requests and the markup drawing come later; the document already owns
// these objects and hands them out.

#include "OdCmColor.h"
#include "OdString.h"

#include <QByteArray>

#include <memory>
#include <vector>

class CSketvonDoc;

class CMarkup {
public:
    explicit CMarkup(CSketvonDoc* owner = nullptr) : m_owner(owner) {}

    OdString markupId;
    OdString description;
    QByteArray screenshot;
    int revision = 1;

    CSketvonDoc* owner() const { return m_owner; }
    void setOwner(CSketvonDoc* owner) { m_owner = owner; }

private:
    CSketvonDoc* m_owner = nullptr;
};

// The markups of a document in list order; the list owns them.
class CMarkupList {
public:
    CMarkupList() = default;
    CMarkupList(const CMarkupList&) = delete;
    CMarkupList& operator=(const CMarkupList&) = delete;

    int count() const { return static_cast<int>(m_markups.size()); }
    CMarkup* at(int index) const { return m_markups.at(static_cast<std::size_t>(index)).get(); }
    CMarkup* find(const OdString& markupId) const;
    CMarkup* append(std::unique_ptr<CMarkup> markup);
    void clear() { m_markups.clear(); }

private:
    std::vector<std::unique_ptr<CMarkup>> m_markups;
};

// The pen of the markup entities: red, lineweight 35 once InitMarkupPen ran.
OdCmColor& markupPenColor();
int markupPenLineWeight();
void InitMarkupPen();
