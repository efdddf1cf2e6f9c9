#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The bills tree as a JSON file: one object per node in tree order, each
// object on three lines ("{", the fields, "}"), so that a diff of two exports
// shows changed nodes line by line. The ledger and the standard bill
// libraries write the same layout.
//
//   [{
//     "id": 1, "pid": -1, "order": 1, "full_path": "1", "level": 1, "is_leaf" : 0, "code": "1", ...
//   },{
//     ...
//   }]
//
// Texts are escaped as JSON requires, so any name gives a valid file.

// One node as it is written.
struct BillsJsonNode {
    int id = 0;
    int parentId = -1; // -1 at the top level
    int order = 1; // 1-based position among its siblings
    QString fullPath; // the IDs from the top-level ancestor down to the node, joined with "-"
    int level = 1; // 1 for a top-level node
    bool isLeaf = true;
    QString code;
    QString bCode;
    QString name;
    QString unit;
};

// The lines of the file for the nodes in tree order; an empty tree gives the
// single line "[]".
QStringList BillsJsonLines(const std::vector<BillsJsonNode>& nodes);

// Writes the lines as UTF-8 without a byte-order mark, each ending with CR LF,
// through a side file that replaces the target only when complete. Raises
// EQmError when the file cannot be written.
void WriteBillsJsonFile(const QString& fileName, const std::vector<BillsJsonNode>& nodes);

// The text as a JSON string literal, quotes included.
QString JsonStringLiteral(const QString& text);
