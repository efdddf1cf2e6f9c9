#pragma once

#include <functional>

class SqlStatement;
class TndDataSet;

// The rows of a template's query as an in-memory data set for the report
// engine: one field per column (a number field where the first row holds a
// number, else text), every row of the statement. The data set stays valid
// until the next call. nextRow steps the statement (within the bounds of
// template queries); false at its end.
TndDataSet* QueryDataSet(SqlStatement& query, const std::function<bool()>& nextRow);
