/*
 * Decides which tender list commands are enabled, in two steps. TenderListFactsOf reads the node
 * and its subtree into flags, asking the isOpen callback about tenders, and TenderListEnabling
 * turns the flags into permissions without touching the tree.
 */
#include "ui/manager/TenderListRules.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"

namespace
{

bool holdsOpenTender(const TndIDTreeNode* node, const std::function<bool(int id)>& isOpen)
{
    for (const TndIDTreeNode* child : node->Children()) {
        // A tender is asked by its ID, a folder is searched below; the first open tender ends the
        // search.
        if (IsTenderNode(child) ? isOpen(child->ID()) : holdsOpenTender(child, isOpen))
            return true;
    }
    return false;
}

} // namespace

bool IsTenderNode(const TndIDTreeNode* node)
{
    if (!node || !node->GetRecord())
        return false;
    const TndValue* type = node->GetRecord()->ValueByName(QStringLiteral("Type"));
    return type && !type->IsNull() && type->AsInteger() == 1;
}

TTenderListFacts TenderListFactsOf(const TndIDTreeNode* node, const std::function<bool(int id)>& isOpen)
{
    TTenderListFacts facts;
    if (!node)
        return facts;
    facts.selected = true;
    facts.tender = IsTenderNode(node);
    facts.open = facts.tender ? isOpen(node->ID()) : holdsOpenTender(node, isOpen);
    facts.empty = !node->GetHasChildren();
    // Without children this is false, as IsTenderNode accepts null.
    facts.firstChildTender = IsTenderNode(node->GetFirstChild());
    return facts;
}

TTenderListEnabling TenderListEnabling(const TTenderListFacts& facts)
{
    TTenderListEnabling enabling;
    const bool folder = facts.selected && !facts.tender;
    enabling.open = facts.selected && facts.tender;
    enabling.remove = facts.selected && !facts.open;
    enabling.newFolder = true;
    enabling.newSubFolder = folder;
    // The first child decides for the whole folder: one that starts with a subfolder takes no
    // tender.
    enabling.newTender = folder && (facts.empty || facts.firstChildTender);
    enabling.rename = facts.selected;
    enabling.import = true;
    enabling.exportFile = facts.selected;
    enabling.backupFolder = facts.selected && facts.tender;
    enabling.signOnline = facts.selected && facts.tender;
    return enabling;
}
