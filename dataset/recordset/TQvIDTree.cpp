/*
 * Reports a tree's failures by throwing EQvTree with the given message.
 */
#include "dataset/recordset/TQvIDTree.h"

void TQvIDTree::Raise(const QString& message) const
{
    throw EQvTree(message);
}
