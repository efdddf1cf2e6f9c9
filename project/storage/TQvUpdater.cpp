#include "project/storage/TQvUpdater.h"

#include "platform/SqlDatabase.h"
#include "platform/UserInteraction.h"
#include "project/util/AppVersion.h"

#include <QStringList>
#include <algorithm>
#include <sqlite3.h>

namespace
{

const QString kKeyConstraint = QStringLiteral("PrimaryKey");

QString quoted(const QString& name)
{
    return SqlDatabase::quoteIdentifier(name);
}

bool isText(JetType type)
{
    return type == JetType::Text || type == JetType::Memo;
}

// Jet counts Single and Double as one kind of value (float).
JetType valueKind(JetType type)
{
    return type == JetType::Single ? JetType::Double : type;
}

int textSize(const TQvFieldDef& def)
{
    return def.size > 0 ? def.size : 255;
}

// The value a NOT NULL column gets where no value exists: in rows that were
// there before the column, and in place of nulls when a rebuild makes a column
// NOT NULL. Dates take 2000-01-01 12:00 as a day number.
QString defaultValueSql(JetType type)
{
    switch (type) {
    case JetType::Text:
    case JetType::Memo:
        return QStringLiteral("''");
    case JetType::Bit:
    case JetType::Byte:
    case JetType::Smallint:
    case JetType::Integer:
        return QStringLiteral("0");
    case JetType::Single:
    case JetType::Double:
    case JetType::Currency:
        return QStringLiteral("0.0");
    case JetType::DateTime:
        return QStringLiteral("36526.5");
    case JetType::OLEObject:
        return QStringLiteral("X''");
    }
    return QStringLiteral("NULL");
}

// One column as CREATE TABLE and ADD COLUMN write it.
QString columnSql(const TQvFieldDef& def, bool withDefault)
{
    QString sql = quoted(def.Name()) + QLatin1Char(' ') + sqlDeclaredType(def.dataType, def.size);
    if (def.notNull) {
        sql += QStringLiteral(" NOT NULL");
        if (withDefault)
            sql += QStringLiteral(" DEFAULT ") + defaultValueSql(def.dataType);
    }
    return sql;
}

QString keyConstraintSql(const QStringList& keys)
{
    QStringList quotedKeys;
    for (const QString& key : keys)
        quotedKeys.append(quoted(key));
    return QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(quoted(kKeyConstraint), quotedKeys.join(u", "));
}

QString createTableSql(const QString& table, const QStringList& columns, const QStringList& keys)
{
    QStringList parts = columns;
    if (!keys.isEmpty())
        parts.append(keyConstraintSql(keys));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table), parts.join(u", "));
}

bool sameNames(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// The columns of a table as PRAGMA table_info lists them (in their order).
// The pragma itself, not its table-valued form, which would prepare it again
// inside a query of its own for every table. The name is one of the
// program's own table names.
QList<SqlColumnInfo> tableColumns(SqlDatabase& db, const QString& table, size_t expected)
{
    SqlStatement statement = db.prepare(QStringLiteral("PRAGMA main.table_info(%1)").arg(quoted(table)));
    QList<SqlColumnInfo> columns;
    columns.reserve(static_cast<qsizetype>(expected));
    while (statement.step()) {
        SqlColumnInfo info;
        info.name = statement.text(1);
        info.declaredType = statement.text(2);
        info.notNull = statement.int64(3) != 0;
        info.defaultValue = statement.value(4);
        info.primaryKeyPosition = static_cast<int>(statement.int64(5));
        columns.append(info);
    }
    return columns;
}

// A column name against a defined one, ignoring letter case; the file mostly
// spells it as defined.
bool sameName(const QString& name, const char* defined)
{
    const QLatin1StringView definedName(defined);
    if (name.size() == definedName.size()) {
        qsizetype i = 0;
        while (i < name.size() && name[i] == QLatin1Char(definedName[i]))
            ++i;
        if (i == name.size())
            return true;
    }
    return name.compare(definedName, Qt::CaseInsensitive) == 0;
}

// Whether the declared type is exactly what this program declares for the
// definition (sqlDeclaredType without the collation), as in every file it
// made; such a type needs no parsing.
bool declaredAsDefined(QStringView declared, const TQvFieldDef& def)
{
    switch (def.dataType) {
    case JetType::Text: {
        constexpr QLatin1StringView open("TEXT(");
        if (!declared.startsWith(open) || !declared.endsWith(u')'))
            return false;
        const QStringView digits = declared.sliced(open.size(), declared.size() - open.size() - 1);
        bool ok = false;
        return digits.toInt(&ok) == textSize(def) && ok;
    }
    case JetType::Memo:
        return declared == QLatin1StringView("LONGTEXT");
    case JetType::Bit:
        return declared == QLatin1StringView("BIT");
    case JetType::Byte:
        return declared == QLatin1StringView("TINYINT");
    case JetType::Smallint:
        return declared == QLatin1StringView("SMALLINT");
    case JetType::Integer:
        return declared == QLatin1StringView("INT");
    case JetType::Single:
        return declared == QLatin1StringView("FLOAT");
    case JetType::Double:
        return declared == QLatin1StringView("DOUBLE");
    case JetType::Currency:
        return declared == QLatin1StringView("MONEY");
    case JetType::DateTime:
        return declared == QLatin1StringView("DATETIME");
    case JetType::OLEObject:
        return declared == QLatin1StringView("BLOB");
    }
    return false;
}

QStringList existingKey(const QList<SqlColumnInfo>& columns)
{
    QList<const SqlColumnInfo*> keyColumns;
    for (const SqlColumnInfo& column : columns) {
        if (column.primaryKeyPosition > 0)
            keyColumns.append(&column);
    }
    std::sort(keyColumns.begin(), keyColumns.end(),
        [](const SqlColumnInfo* a, const SqlColumnInfo* b) { return a->primaryKeyPosition < b->primaryKeyPosition; });
    QStringList keys;
    for (const SqlColumnInfo* column : keyColumns)
        keys.append(column->name);
    return keys;
}

} // namespace

// What an existing table needs to reach its definition.
struct TQvUpdater::Plan {
    QList<SqlColumnInfo> existing;
    QList<const TQvFieldDef*> definedFor; // per existing column, nullptr when it has no definition
    QList<const TQvFieldDef*> missing; // defined columns the table lacks, in definition order
    bool rebuild = false;
};

QString TQvUpdater::operationName(Operation operation)
{
    switch (operation) {
    case Operation::Modify:
        return QStringLiteral("Modify");
    case Operation::Create:
        return QStringLiteral("Create");
    case Operation::ReCreate:
        return QStringLiteral("ReCreate");
    }
    return {};
}

TQvUpdater::TQvUpdater() = default;
TQvUpdater::~TQvUpdater() = default;

void TQvUpdater::Prepare(SqlDatabase& db, const QString& fileVersion, const QString& currentVersion)
{
    m_db = &db;
    m_fileVersion = fileVersion.isEmpty() ? QStringLiteral("0.0.0.0") : fileVersion;
    m_currentFileVer = currentVersion.isEmpty() ? QStringLiteral("100000.0.0.0") : currentVersion;
    m_tables.clear();
}

int TQvUpdater::AddTable(const QString& name, TQvFieldDefs fields, bool reCreate, bool rebuildKey)
{
    m_tables.push_back(TTableDef { name, fields, reCreate, rebuildKey });
    return static_cast<int>(m_tables.size()) - 1;
}

bool TQvUpdater::NeedsUpgrade() const
{
    if (m_currentFileVer.isEmpty() || !m_db)
        throw EQvUpdater(QStringLiteral("必须设置TQvUpdater.CurrentFileVer！"));
    return CompareVersion(m_fileVersion, m_currentFileVer, 4) < 0;
}

bool TQvUpdater::Execute()
{
    if (!NeedsUpgrade())
        return false;

    const std::vector<bool> current = readCurrentTables();
    m_written = false;
    QString errors;
    for (size_t i = 0; i < m_tables.size(); ++i) {
        const TTableDef& table = m_tables[i];
        const Operation operation = operationFor(table);
        // A table found matching stays as it is while nothing was written
        // since it was read.
        if (operation == Operation::Modify && current[i] && !m_written)
            continue;
        try {
            if (!m_written)
                dropViews();
            upgradeTable(table, operation);
        } catch (const std::exception&) {
            errors += QStringLiteral("\nUpdate operation [%1] on table [%2] can not be executed!")
                          .arg(operationName(operation), table.Name);
        }
    }

    const bool success = errors.isEmpty();
    if (!success) {
        userInteraction().message(IUserInteraction::Kind::Warning, QStringLiteral("警告"),
            QStringLiteral("升级文件时发生错误，无法完成升级。\n错误信息：") + errors);
    }
    if (OnUpdateResult)
        OnUpdateResult(m_fileVersion, m_currentFileVer, *m_db, success);
    return success;
}

// Reads which tables exist, and which of the existing ones match their
// definitions already, in one read transaction: the file is locked once for
// all of them instead of once per table. A table whose reading fails counts
// as not matching; upgrading it reads it again and reports the failure.
std::vector<bool> TQvUpdater::readCurrentTables()
{
    std::vector<bool> current(m_tables.size(), false);
    SqlTransaction reading(*m_db);
    m_existingTables.clear();
    for (const QString& name : m_db->tableNames())
        m_existingTables.insert(name.toLower());
    for (size_t i = 0; i < m_tables.size(); ++i) {
        if (operationFor(m_tables[i]) != Operation::Modify)
            continue;
        try {
            const Plan plan = planModify(m_tables[i]);
            current[i] = !plan.rebuild && plan.missing.isEmpty();
        } catch (const std::exception&) {
        }
    }
    // Nothing was written: the end of the reading undoes nothing, and copes
    // with a transaction that SQLite ended by itself after a failure.
    reading.rollback();
    return current;
}

TQvUpdater::Operation TQvUpdater::operationFor(const TTableDef& table) const
{
    if (!m_existingTables.contains(table.Name.toLower()))
        return Operation::Create;
    return table.ReCreate ? Operation::ReCreate : Operation::Modify;
}

// The program makes no views and reads none (its connections refuse them).
// A view another program left in the file would stop every change of a
// table it names: renaming a rebuilt table checks every view of the file.
// The views go, in one step, before the first change.
void TQvUpdater::dropViews()
{
    QStringList views;
    {
        SqlStatement statement
            = m_db->prepare(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'view' ORDER BY name"));
        while (statement.step())
            views.append(statement.text(0));
    }
    if (views.isEmpty())
        return;
    SqlTransaction transaction(*m_db);
    for (const QString& view : views)
        m_db->exec(QStringLiteral("DROP VIEW IF EXISTS %1").arg(quoted(view)));
    transaction.commit();
}

void TQvUpdater::upgradeTable(const TTableDef& table, Operation operation)
{
    if (operation == Operation::Modify)
        modifyTable(table);
    else
        createTable(table, operation);
}

void TQvUpdater::createTable(const TTableDef& table, Operation operation)
{
    if (table.Fields.empty())
        return;
    QStringList columns;
    for (const TQvFieldDef& def : table.Fields)
        columns.append(columnSql(def, false));

    m_written = true;
    SqlTransaction transaction(*m_db);
    if (operation == Operation::ReCreate)
        m_db->exec(QStringLiteral("DROP TABLE %1").arg(quoted(table.Name)));
    m_db->exec(createTableSql(table.Name, columns, keyFieldNames(table.Fields)));
    transaction.commit();
    m_existingTables.insert(table.Name.toLower());
    reportStep(table.Name, 2, operation);
}

void TQvUpdater::modifyTable(const TTableDef& table)
{
    const Plan plan = planModify(table);
    if (plan.rebuild) {
        rebuildTable(table, plan);
        reportStep(table.Name, 1, Operation::Modify);
    } else if (!plan.missing.isEmpty()) {
        addColumns(table, plan);
        reportStep(table.Name, 0, Operation::Modify);
    }
}

TQvUpdater::Plan TQvUpdater::planModify(const TTableDef& table) const
{
    Plan plan;
    plan.existing = tableColumns(*m_db, table.Name, table.Fields.size());
    plan.definedFor.reserve(plan.existing.size());
    std::vector<bool> found(table.Fields.size(), false);
    for (qsizetype i = 0; i < plan.existing.size(); ++i) {
        const SqlColumnInfo& column = plan.existing[i];
        // Columns mostly stand where they are defined; look there first.
        const size_t at = static_cast<size_t>(i);
        const TQvFieldDef* def = at < table.Fields.size() && sameName(column.name, table.Fields[at].name)
            ? &table.Fields[at]
            : findFieldDef(table.Fields, column.name);
        plan.definedFor.append(def);
        if (!def)
            continue;
        found[static_cast<size_t>(def - table.Fields.data())] = true;
        if (!columnMatches(table, column, *def))
            plan.rebuild = true;
    }
    for (size_t i = 0; i < table.Fields.size(); ++i) {
        if (!found[i])
            plan.missing.append(&table.Fields[i]);
    }

    const QStringList definedKey = keyFieldNames(table.Fields);
    if (table.RebuildKey || (!definedKey.isEmpty() && !sameNames(definedKey, existingKey(plan.existing))))
        plan.rebuild = true;
    return plan;
}

bool TQvUpdater::columnMatches(const TTableDef& table, const SqlColumnInfo& column, const TQvFieldDef& def) const
{
    const std::optional<JetColumnType> actual = declaredAsDefined(column.declaredType, def)
        ? JetColumnType { def.dataType, def.dataType == JetType::Text ? textSize(def) : 0 }
        : jetTypeFromDeclared(column.declaredType);
    if (!actual)
        return false;
    if (def.dataType == JetType::Text && actual->type == JetType::Text && actual->size != textSize(def))
        return false;
    if (!m_alterAllColumns && !def.alwaysAlter)
        return valueKind(actual->type) == valueKind(def.dataType);
    if (actual->type != def.dataType || column.notNull != def.notNull)
        return false;
    // Texts compare ignoring letter case in keys and look-ups.
    return !isText(def.dataType)
        || columnCollation(table.Name, column.name).compare(u"NOCASE", Qt::CaseInsensitive) == 0;
}

void TQvUpdater::addColumns(const TTableDef& table, const Plan& plan)
{
    m_written = true;
    SqlTransaction transaction(*m_db);
    for (const TQvFieldDef* def : plan.missing) {
        m_db->exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(table.Name), columnSql(*def, true)));
    }
    transaction.commit();
}

// Creates the table anew beside the old one, copies every row by column name,
// drops the old table and gives the new one its name; indexes and triggers
// of the old table are made again. All of it is one transaction, and the row
// count is proved before it is committed.
void TQvUpdater::rebuildTable(const TTableDef& table, const Plan& plan)
{
    QStringList columns; // declarations of the new table
    QStringList targets; // columns filled by the copy
    QStringList sources; // the values they take from the old table
    for (qsizetype i = 0; i < plan.existing.size(); ++i) {
        const SqlColumnInfo& column = plan.existing[i];
        const QString name = quoted(column.name);
        targets.append(name);
        if (const TQvFieldDef* def = plan.definedFor[i]) {
            columns.append(columnSql(*def, false));
            sources.append(
                def->notNull ? QStringLiteral("COALESCE(%1, %2)").arg(name, defaultValueSql(def->dataType)) : name);
        } else {
            // A column the program does not define keeps its declaration.
            QString sql = name + QLatin1Char(' ') + column.declaredType;
            const QString collation = columnCollation(table.Name, column.name);
            if (!collation.isEmpty() && collation.compare(u"BINARY", Qt::CaseInsensitive) != 0)
                sql += QStringLiteral(" COLLATE ") + collation;
            if (column.notNull)
                sql += QStringLiteral(" NOT NULL");
            if (!column.defaultValue.isNull())
                sql += QStringLiteral(" DEFAULT ") + column.defaultValue.toString();
            columns.append(sql);
            sources.append(name);
        }
    }
    for (const TQvFieldDef* def : plan.missing) {
        columns.append(columnSql(*def, false));
        if (def->notNull) {
            targets.append(quoted(def->Name()));
            sources.append(defaultValueSql(def->dataType));
        }
    }
    QStringList keys = keyFieldNames(table.Fields);
    if (keys.isEmpty())
        keys = existingKey(plan.existing);

    m_written = true;
    SqlTransaction transaction(*m_db);
    QStringList companions; // indexes and triggers of the table
    {
        SqlStatement statement = m_db->prepare(QStringLiteral(
            "SELECT sql FROM sqlite_schema WHERE tbl_name = ? COLLATE NOCASE AND type IN ('index', 'trigger') "
            "AND sql IS NOT NULL"));
        statement.bind(1, table.Name);
        while (statement.step())
            companions.append(statement.text(0));
    }
    const QString fresh = freeTableName(table.Name + QStringLiteral("_rebuild"));
    m_db->exec(createTableSql(fresh, columns, keys));
    m_db->execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                      .arg(quoted(fresh), targets.join(u", "), sources.join(u", "), quoted(table.Name)));
    const QVariant before = m_db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table.Name))).value();
    const QVariant after = m_db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(fresh))).value();
    if (before != after)
        throw EQvUpdater(QStringLiteral("rebuilding table %1 lost rows").arg(table.Name));
    m_db->exec(QStringLiteral("DROP TABLE %1").arg(quoted(table.Name)));
    m_db->exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(fresh), quoted(table.Name)));
    // The file's own definitions run one statement each: text after a first
    // statement would be refused rather than run.
    for (const QString& sql : companions)
        m_db->execute(sql);
    transaction.commit();
}

QString TQvUpdater::columnCollation(const QString& table, const QString& column) const
{
    const char* collation = nullptr;
    const QByteArray tableName = table.toUtf8();
    const QByteArray columnName = column.toUtf8();
    if (sqlite3_table_column_metadata(m_db->handle(), "main", tableName.constData(), columnName.constData(), nullptr,
            &collation, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || !collation) {
        return {};
    }
    return QString::fromUtf8(collation);
}

QString TQvUpdater::freeTableName(const QString& base) const
{
    QString name = base;
    for (int n = 2; m_db->hasTable(name); ++n)
        name = base + QString::number(n);
    return name;
}

void TQvUpdater::reportStep(const QString& table, int step, Operation operation)
{
    if (OnUpdateData)
        OnUpdateData(table, step, operation, *m_db);
}
