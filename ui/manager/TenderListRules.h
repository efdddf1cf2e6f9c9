#pragma once

#include <functional>

class TndIDTreeNode;

// When the tender list's commands may run, as plain rules over what is known
// of the selected node.
struct TTenderListFacts {
    bool selected = false; // a node is selected
    bool tender = false; // it is a tender (Type 1); a folder otherwise
    bool open = false; // the tender is open, or the folder holds an open tender at any depth
    bool empty = false; // the folder has no children
    bool firstChildTender = false; // the folder's first child is a tender
};

struct TTenderListEnabling {
    bool open = false; // "打开项目"
    bool remove = false; // "删除项目"
    bool newFolder = false; // "新建文件夹"
    bool newSubFolder = false; // "新建子文件夹"
    bool newTender = false; // "新建标段"
    bool rename = false; // "重命名项目"
    bool import = false; // "导入"
    bool exportFile = false; // "导出"
    bool backupFolder = false; // "查看备份数据"
    bool signOnline = false; // "生成在线签署" and "插入计量草图"
};

TTenderListEnabling TenderListEnabling(const TTenderListFacts& facts);

// The facts of a node; isOpen tells whether the tender with a tender-list ID
// is open.
TTenderListFacts TenderListFactsOf(const TndIDTreeNode* node, const std::function<bool(int id)>& isOpen);

// A node of the list is a tender (Type 1) rather than a folder.
bool IsTenderNode(const TndIDTreeNode* node);
