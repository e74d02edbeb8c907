/*
 * Walks every block table record once to collect the blocks its references and dimensions insert,
 * and counts references with a null target by the missing name they carry. Missing names give one
 * warning each, in name order, with the first reference's handle. An iterative depth-first search,
 * started from each block in table order, then reports each edge leading back to a block still on
 * the path, and cycleText words it.
 */
#include "BlockReferenceCheck.h"

#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbDimension.h"
#include "OdDbObjectIterator.h"
#include "OdDbSymbolTable.h"

#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace DrawingRuntime {

namespace {

// A block's name and the targets it inserts, one entry per reference, duplicates kept.
struct BlockNode {
    OdString name;
    std::vector<OdDbStub*> inserts;
};

// References to one missing name: how many, and the handle of the first met.
struct Missing {
    int count = 0;
    OdString firstHandle;
};

QString cycleText(const std::vector<QString>& names)
{
    // A long chain is named by its ends: the count says how long it is.
    constexpr std::size_t kNamed = 8;
    QStringList shown;
    // Example: a cycle of 10 blocks A to J shows A > B > C > D > E > F > ... > J > A, six from the
    // start, then the last, then the first again to close the loop.
    if (names.size() <= kNamed) {
        for (const QString& name : names)
            shown << name;
    } else {
        for (std::size_t i = 0; i < kNamed - 2; ++i)
            shown << names[i];
        shown << QStringLiteral("...") << names[names.size() - 1];
    }
    shown << names.front();
    return QStringLiteral("block \"%1\" inserts itself through %2 (%3 in the cycle): drawn once, the repeating "
                          "reference left out")
        .arg(names.front(), shown.join(QStringLiteral(" > ")),
             names.size() == 1 ? QStringLiteral("1 block") : QStringLiteral("%1 blocks").arg(names.size()));
}

} // namespace

std::vector<OdString> blockReferenceWarnings(OdDbDatabase* database)
{
    std::vector<OdString> warnings;
    if (!database)
        return warnings;
    // A drawing whose block table does not open as a symbol table gives no warnings.
    OdDbObjectPtr tableObject = database->getBlockTableId().openObject();
    const OdDbSymbolTable* table = dynamic_cast<const OdDbSymbolTable*>(tableObject.get());
    if (!table)
        return warnings;
    std::vector<OdDbStub*> order;
    std::unordered_map<OdDbStub*, BlockNode> blocks;
    std::map<OdString, Missing> missing;
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        const OdDbObjectId id = it->getRecordId();
        OdDbObjectPtr object = id.openObject();
        const OdDbBlockTableRecord* record = dynamic_cast<const OdDbBlockTableRecord*>(object.get());
        if (!record)
            continue;
        // Table order is kept apart from the hash map so the search starts, and cycle warnings
        // come out, in table order.
        order.push_back(id);
        BlockNode& node = blocks[id];
        node.name = record->getName();
        for (OdDbObjectIteratorPtr e = record->newIterator(); !e->done(); e->step()) {
            OdDbObjectPtr entity = e->objectId().openObject();
            if (const OdDbBlockReference* reference = dynamic_cast<const OdDbBlockReference*>(entity.get())) {
                const OdDbObjectId target = reference->blockTableRecord();
                if (!target.isNull()) {
                    node.inserts.push_back(target);
                    continue;
                }
                const OdString name = reference->missingBlockName();
                Missing& entry = missing[name];
                // The post-increment tests the old count, so only the first reference records its
                // handle.
                if (entry.count++ == 0)
                    entry.firstHandle = reference->getDbHandle().ascii();
            } else if (const OdDbDimension* dimension = dynamic_cast<const OdDbDimension*>(entity.get())) {
                // A dimension's block counts as an insert, so a dimension block that leads back to
                // its owner is found as a cycle.
                if (!dimension->dimBlockId().isNull())
                    node.inserts.push_back(dimension->dimBlockId());
            }
        }
    }
    for (const auto& [name, entry] : missing) {
        const QString blockName = name.isEmpty() ? QStringLiteral("(no name)")
                                                 : QStringLiteral("\"%1\"").arg(name.toQString());
        warnings.push_back(OdString(QStringLiteral("%1 reference(s) to block %2, which the drawing lacks (first: "
                                                   "handle %3): kept, drawing nothing")
                                        .arg(entry.count)
                                        .arg(blockName, entry.firstHandle.toQString())));
    }

    // Depth-first over the references, without recursion (a chain may be as long
    // as the file makes it): an edge to a block still on the stack closes a cycle.
    enum State : char { kNew, kOnStack, kDone };
    std::unordered_map<OdDbStub*, State> state;
    std::set<std::pair<OdDbStub*, OdDbStub*>> reported;
    struct Frame {
        OdDbStub* block;
        std::size_t next;
    };
    for (OdDbStub* start : order) {
        if (state[start] != kNew)
            continue;
        std::vector<Frame> stack{{start, 0}};
        state[start] = kOnStack;
        while (!stack.empty()) {
            Frame& top = stack.back();
            const auto node = blocks.find(top.block);
            // A target that is no block record has no node and is finished at once, like a block
            // whose inserts are all visited.
            if (node == blocks.end() || top.next >= node->second.inserts.size()) {
                state[top.block] = kDone;
                stack.pop_back();
                continue;
            }
            OdDbStub* target = node->second.inserts[top.next++];
            // operator[] gives kNew for a block met for the first time; kDone targets are passed
            // over, their subtree being searched already.
            const State seen = state[target];
            if (seen == kNew) {
                state[target] = kOnStack;
                stack.push_back({target, 0});
            } else if (seen == kOnStack && reported.insert({top.block, target}).second) {
                std::vector<QString> names;
                bool inCycle = false;
                // The cycle is the stack from the target down to the current block: for stack A,
                // B, C and an edge from C to B the names are B, C.
                for (const Frame& frame : stack) {
                    inCycle = inCycle || frame.block == target;
                    if (inCycle)
                        names.push_back(blocks[frame.block].name.toQString());
                }
                warnings.push_back(OdString(cycleText(names)));
            }
        }
    }
    return warnings;
}

} // namespace DrawingRuntime
