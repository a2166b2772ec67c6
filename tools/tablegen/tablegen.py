#!/usr/bin/env python3
"""Generates the typed table layer from the table declarations.

Reads every *.toml under the tables folder (format: docs/tablegen.md) and
registry.txt beside them, and writes, per declaration file, <stem>.h and
<stem>.cpp with the row types, companions and table definitions of its
tables, plus table_registry.cpp with every declared table in registry order.
With --accessors NAME it also writes the class NAME (files in its snake_case)
with one table accessor per declared table, in registry order, named in
lower camel case of the SQL name.

Files whose text is unchanged are not rewritten, so an edit to one
declaration recompiles only its own group.

Usage: tablegen.py --tables DIR --out DIR
Exit status 1 with a message naming the file, table and column on any
mistake in a declaration.
"""
from __future__ import annotations

import argparse
import decimal
import math
import pathlib
import re
import sys
import tomllib

KINDS = ("TEXT", "INTEGER", "REAL", "BOOLEAN", "DATETIME")

TABLE_KEYS = {
    "name", "row", "row_text", "since", "primary_key", "unique", "companion", "companion_name",
    "companion_copy_with", "insert_omit", "insert_fixed", "indexes", "column",
}
COLUMN_KEYS = {
    "field", "kind", "nullable", "default", "default_now", "autoincrement", "since", "cpp_name",
    "sql_name", "raw_alter",
}
INDEX_KEYS = {"name", "columns", "order"}

DEFAULT_NOW_SQL = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"

CPP_KEYWORDS = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
    "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const",
    "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return",
    "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
    "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int",
    "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or",
    "or_eq", "private", "protected", "public", "register", "reinterpret_cast", "requires", "return",
    "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch",
    "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
    "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
    # Macros that system headers define and that would swallow a getter of that name.
    "major", "minor", "makedev", "errno", "assert", "signals", "slots", "emit", "foreach",
}
# Member names the generated types use themselves.
RESERVED_ROW = {"Table", "toString", "hash", "fieldValues"}
RESERVED_COMPANION = {"Table", "insert", "copyWith", "slotValues", "toColumns", "toString", "rowid"}
RESERVED_TABLE = {"Row", "Companion", "tableSpec", "readRow"}

CPP_TYPES = {
    "TEXT": "QString",
    "INTEGER": "std::int64_t",
    "REAL": "double",
    "BOOLEAN": "bool",
    "DATETIME": "DateTime",
}
KIND_ENUM = {
    "TEXT": "Text",
    "INTEGER": "Integer",
    "REAL": "Real",
    "BOOLEAN": "Boolean",
    "DATETIME": "DateTime",
}
SQL_TYPES = {"TEXT": "TEXT", "INTEGER": "INTEGER", "REAL": "REAL", "BOOLEAN": "INTEGER", "DATETIME": "INTEGER"}
# What a generated reader calls on sql::StatementRow for each column.
READ = {
    ("TEXT", False): "text",
    ("TEXT", True): "optionalText",
    ("INTEGER", False): "integer",
    ("INTEGER", True): "optionalInteger",
    ("REAL", False): "real",
    ("REAL", True): "optionalReal",
    ("BOOLEAN", False): "boolean",
    ("BOOLEAN", True): "optionalBoolean",
    ("DATETIME", False): "dateTime",
    ("DATETIME", True): "optionalDateTime",
}

TAKE = {
    ("TEXT", False): "takeText()",
    ("TEXT", True): "takeOptionalText()",
    ("INTEGER", False): "integer()",
    ("INTEGER", True): "optionalInteger()",
    ("REAL", False): "real()",
    ("REAL", True): "optionalReal()",
    ("BOOLEAN", False): "boolean()",
    ("BOOLEAN", True): "optionalBoolean()",
    ("DATETIME", False): "dateTime()",
    ("DATETIME", True): "optionalDateTime()",
}

PASCAL = re.compile(r"^[A-Z][A-Za-z0-9]*$")
CAMEL = re.compile(r"^[a-z][A-Za-z0-9]*$")
IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
SNAKE = re.compile(r"^[a-z][a-z0-9_]*$")


class DeclarationError(Exception):
    pass


def snake_case(name: str) -> str:
    """projectId -> project_id, AssetTags -> asset_tags."""
    return re.sub(r"(?<!^)([A-Z])", r"_\1", name).lower()


def format_real(value: float) -> str:
    """A double as the program prints it: shortest digits, always a fraction
    or an exponent, exponent form below 1e-6 and from 1e21 ("1.0", "1e-7")."""
    if not math.isfinite(value):
        raise ValueError("not finite")
    if value == 0:
        return "-0.0" if math.copysign(1.0, value) < 0 else "0.0"
    sign, digits, exponent = decimal.Decimal(repr(value)).normalize().as_tuple()
    text_digits = "".join(str(d) for d in digits)
    point = len(text_digits) + exponent  # position of the decimal point
    magnitude = abs(value)
    prefix = "-" if sign else ""
    if magnitude < 1e-6 or magnitude >= 1e21:
        mantissa = text_digits[0] + ("." + text_digits[1:] if len(text_digits) > 1 else "")
        exp = point - 1
        return f"{prefix}{mantissa}e{'+' if exp >= 0 else '-'}{abs(exp)}"
    if point <= 0:
        return f"{prefix}0.{'0' * -point}{text_digits}"
    if point >= len(text_digits):
        return f"{prefix}{text_digits}{'0' * (point - len(text_digits))}.0"
    return f"{prefix}{text_digits[:point]}.{text_digits[point:]}"


def cpp_string(text: str) -> str:
    out = ['"']
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ord(ch) < 0x20:
            out.append(f"\\{ord(ch):03o}")
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def quote_id(name: str) -> str:
    return '"' + name.replace('"', '""') + '"'


class Column:
    def __init__(self, where: str, data: dict, table_since: int):
        if "field" not in data:
            raise DeclarationError(f"{where}: a column needs 'field'")
        self.field = expect(where, data, "field", str)
        where = f"{where} column {self.field}"
        self.where = where
        unknown = set(data) - COLUMN_KEYS
        if unknown:
            raise DeclarationError(f"{where}: unknown key {sorted(unknown)[0]!r} (known: {', '.join(sorted(COLUMN_KEYS))})")
        if not CAMEL.match(self.field):
            raise DeclarationError(f"{where}: field must be camelCase letters and digits")
        self.kind = expect(where, data, "kind", str)
        if self.kind not in KINDS:
            raise DeclarationError(f"{where}: kind must be one of {', '.join(KINDS)}, not {self.kind!r}")
        self.nullable = expect(where, data, "nullable", bool, False)
        self.autoincrement = expect(where, data, "autoincrement", bool, False)
        self.default_now = expect(where, data, "default_now", bool, False)
        self.since = expect(where, data, "since", int, table_since)
        if self.since < table_since:
            raise DeclarationError(f"{where}: since {self.since} is before the table's {table_since}")
        self.cpp_name = expect(where, data, "cpp_name", str, self.field)
        if not IDENTIFIER.match(self.cpp_name) or self.cpp_name in CPP_KEYWORDS:
            if "cpp_name" in data:
                raise DeclarationError(f"{where}: cpp_name {self.cpp_name!r} is not a usable C++ name")
            raise DeclarationError(f"{where}: {self.field!r} is a C++ keyword or macro; give a cpp_name such as {self.field + '_'!r}")
        self.sql_name = expect(where, data, "sql_name", str, snake_case(self.field))
        if not SNAKE.match(self.sql_name):
            raise DeclarationError(f"{where}: sql_name {self.sql_name!r} must be lower snake_case")
        self.raw_alter = expect(where, data, "raw_alter", str, None)
        if self.raw_alter is not None and not self.raw_alter.strip().upper().startswith("ALTER TABLE"):
            raise DeclarationError(f"{where}: raw_alter must be an ALTER TABLE statement")
        if self.autoincrement and self.kind != "INTEGER":
            raise DeclarationError(f"{where}: only an INTEGER column can be autoincrement")
        if self.autoincrement and self.nullable:
            raise DeclarationError(f"{where}: an autoincrement column cannot be nullable")
        self.default_sql = None
        self.default_value = None
        if "default" in data:
            if self.default_now:
                raise DeclarationError(f"{where}: give either default or default_now, not both")
            self.default_value = data["default"]
            self.default_sql = sql_literal(where, self.kind, self.default_value)
        elif self.default_now:
            if self.kind not in ("DATETIME", "INTEGER"):
                raise DeclarationError(f"{where}: default_now needs a DATETIME or INTEGER column")
            self.default_sql = DEFAULT_NOW_SQL
        if self.autoincrement and self.default_sql is not None:
            raise DeclarationError(f"{where}: an autoincrement column has no default")

    @property
    def required(self) -> bool:
        return not self.nullable and self.default_sql is None and not self.autoincrement

    def constraint(self):
        if self.kind == "BOOLEAN":
            return f"CHECK ({quote_id(self.sql_name)} IN (0, 1))"
        if self.autoincrement:
            return "PRIMARY KEY AUTOINCREMENT"
        return None

    def definition(self) -> str:
        text = f"{quote_id(self.sql_name)} {SQL_TYPES[self.kind]} {'NULL' if self.nullable else 'NOT NULL'}"
        if self.default_sql is not None:
            text += f" DEFAULT {self.default_sql}"
        if self.constraint() is not None:
            text += " " + self.constraint()
        return text

    @property
    def cpp_type(self) -> str:
        base = CPP_TYPES[self.kind]
        return f"std::optional<{base}>" if self.nullable else base


def expect(where, data, key, kind, default=...):
    if key not in data:
        if default is ...:
            raise DeclarationError(f"{where}: missing key {key!r}")
        return default
    value = data[key]
    # TOML booleans are Python ints too; keep them apart.
    if kind is int and isinstance(value, bool) or not isinstance(value, kind):
        raise DeclarationError(f"{where}: {key!r} must be {kind.__name__}, not {value!r}")
    return value


def sql_literal(where: str, kind: str, value) -> str:
    if kind == "TEXT":
        if not isinstance(value, str):
            raise DeclarationError(f"{where}: a TEXT default must be a string")
        return "'" + value.replace("'", "''") + "'"
    if kind == "BOOLEAN":
        if not isinstance(value, bool):
            raise DeclarationError(f"{where}: a BOOLEAN default must be true or false")
        return "1" if value else "0"
    if kind in ("INTEGER", "DATETIME"):
        if isinstance(value, bool) or not isinstance(value, int):
            raise DeclarationError(f"{where}: an {kind} default must be an integer")
        return str(value)
    if kind == "REAL":
        if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
            raise DeclarationError(f"{where}: a REAL default must be a finite number")
        return format_real(float(value))
    raise AssertionError(kind)


def cpp_value(where: str, kind: str, value) -> str:
    """A TOML value as a C++ expression of the column's C++ type."""
    sql_literal(where, kind, value)  # same type rules
    if kind == "TEXT":
        return f"QString::fromUtf8({cpp_string(value)})"
    if kind == "BOOLEAN":
        return "true" if value else "false"
    if kind == "INTEGER":
        return f"std::int64_t{{{value}}}"
    if kind == "REAL":
        return format_real(float(value)).replace("e+", "e")
    return f"DateTime::fromSecondsSinceEpoch({value})"


class Table:
    def __init__(self, source: pathlib.Path, data: dict):
        where = source.name
        self.name = expect(where, data, "name", str)
        where = f"{where}: table {self.name}"
        self.where = where
        unknown = set(data) - TABLE_KEYS
        if unknown:
            raise DeclarationError(f"{where}: unknown key {sorted(unknown)[0]!r} (known: {', '.join(sorted(TABLE_KEYS))})")
        if not PASCAL.match(self.name):
            raise DeclarationError(f"{where}: name must be PascalCase")
        self.source = source
        self.sql_name = snake_case(self.name)
        self.row = expect(where, data, "row", str)
        if not PASCAL.match(self.row):
            raise DeclarationError(f"{where}: row must be a PascalCase C++ name")
        self.row_text = expect(where, data, "row_text", str, self.row)
        self.since = expect(where, data, "since", int)
        self.companion = expect(where, data, "companion", bool, False)
        self.companion_name = expect(where, data, "companion_name", str, self.name + "Companion")
        if not PASCAL.match(self.companion_name):
            raise DeclarationError(f"{where}: companion_name must be a PascalCase C++ name")
        self.copy_with = expect(where, data, "companion_copy_with", bool, False)
        self.table_type = self.name + "Table"

        columns = expect(where, data, "column", list)
        if not columns:
            raise DeclarationError(f"{where}: a table needs at least one column")
        self.columns = []
        for entry in columns:
            if not isinstance(entry, dict):
                raise DeclarationError(f"{where}: every [[table.column]] must be a table")
            self.columns.append(Column(where, entry, self.since))
        by_field = {}
        for column in self.columns:
            for other in self.columns:
                if other is not column and (other.field == column.field or other.sql_name == column.sql_name
                                            or other.cpp_name == column.cpp_name):
                    raise DeclarationError(f"{where}: two columns share the name {column.field!r}/{column.sql_name!r}")
            by_field[column.field] = column
            for reserved, owner in ((RESERVED_ROW, self.row), (RESERVED_TABLE, self.table_type),
                                    (RESERVED_COMPANION if self.companion else set(), self.companion_name)):
                if column.cpp_name in reserved:
                    raise DeclarationError(f"{column.where}: {column.cpp_name!r} is a member of {owner} already; give a cpp_name")
            if column.cpp_name in (self.row, self.table_type, self.companion_name):
                raise DeclarationError(f"{column.where}: a field may not be named like its own type; give a cpp_name")
            if column.field == "rowid" or column.sql_name == "rowid":
                raise DeclarationError(f"{column.where}: 'rowid' is SQLite's own row number")
        self.by_field = by_field

        def fields(key_where, names):
            if not isinstance(names, list) or not all(isinstance(n, str) for n in names):
                raise DeclarationError(f"{where}: {key_where} must be a list of field names")
            for name in names:
                if name not in by_field:
                    raise DeclarationError(f"{where}: {key_where} names {name!r}, which is no field of this table")
            if len(set(names)) != len(names):
                raise DeclarationError(f"{where}: {key_where} names a field twice")
            return names

        self.primary_key = fields("primary_key", expect(where, data, "primary_key", list))
        unique = expect(where, data, "unique", list, [])
        self.unique = [fields("unique", key) for key in unique]
        for key in self.unique:
            if not key:
                raise DeclarationError(f"{where}: a unique key needs at least one field")
        autoincrement = [c for c in self.columns if c.autoincrement]
        if autoincrement:
            if len(autoincrement) > 1 or self.primary_key != [autoincrement[0].field]:
                raise DeclarationError(f"{where}: an autoincrement column must alone be the primary key")
        self.autoincrement = bool(autoincrement)

        # "rowid" in insert_omit only says that the insert form takes no row id,
        # which it never does here (optional slots are set as members), so it is
        # accepted and has no further effect.
        omitted = expect(where, data, "insert_omit", list, [])
        self.insert_omit = fields("insert_omit", [name for name in omitted if name != "rowid"])
        fixed = expect(where, data, "insert_fixed", dict, {})
        fields("insert_fixed", list(fixed))
        self.insert_fixed = {}
        for name, value in fixed.items():
            column = by_field[name]
            self.insert_fixed[name] = cpp_value(f"{column.where} (insert_fixed)", column.kind, value)
        if (self.insert_omit or self.insert_fixed or self.copy_with or "companion_name" in data) and not self.companion:
            raise DeclarationError(f"{where}: insert_omit, insert_fixed, companion_name and companion_copy_with need companion = true")
        for name in self.insert_omit:
            if by_field[name].required:
                raise DeclarationError(f"{where}: insert_omit names {name!r}, which an insert must give")
            if name in self.insert_fixed:
                raise DeclarationError(f"{where}: {name!r} is both omitted and fixed")

        self.indexes = []
        for entry in expect(where, data, "indexes", list, []):
            if not isinstance(entry, dict):
                raise DeclarationError(f"{where}: every index must be a table {{ name = ..., columns = [...] }}")
            unknown = set(entry) - INDEX_KEYS
            if unknown:
                raise DeclarationError(f"{where}: unknown index key {sorted(unknown)[0]!r} (known: {', '.join(sorted(INDEX_KEYS))})")
            name = expect(where, entry, "name", str)
            if not SNAKE.match(name):
                raise DeclarationError(f"{where}: index name {name!r} must be lower snake_case")
            columns = fields(f"index {name}", expect(where, entry, "columns", list))
            if not columns:
                raise DeclarationError(f"{where}: index {name} needs at least one column")
            position = expect(where, entry, "order", int, 0)
            if position < 0:
                raise DeclarationError(f"{where}: index {name} has a negative position")
            sql = (f"CREATE INDEX IF NOT EXISTS {quote_id(name)} ON {quote_id(self.sql_name)} ("
                   + ", ".join(quote_id(by_field[c].sql_name) for c in columns) + ");")
            self.indexes.append({"name": name, "sql": sql, "order": position})

    # --- SQL -----------------------------------------------------------------

    def create_sql(self) -> str:
        parts = [c.definition() for c in self.columns]
        if self.primary_key and not self.autoincrement:
            parts.append("PRIMARY KEY (" + ", ".join(quote_id(self.by_field[f].sql_name) for f in self.primary_key) + ")")
        for key in self.unique:
            parts.append("UNIQUE (" + ", ".join(quote_id(self.by_field[f].sql_name) for f in key) + ")")
        return f"CREATE TABLE IF NOT EXISTS {quote_id(self.sql_name)} (" + ", ".join(parts) + ");"

    def add_column_sql(self, column: Column) -> str:
        if column.raw_alter is not None:
            return column.raw_alter
        return f"ALTER TABLE {quote_id(self.sql_name)} ADD COLUMN {column.definition()};"

    @property
    def spec_symbol(self) -> str:
        return f"k{self.name}Spec"


def load(tables_dir: pathlib.Path):
    registry_path = tables_dir / "registry.txt"
    registry = []
    for line in registry_path.read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            registry.append(line)
    if len(set(registry)) != len(registry):
        raise DeclarationError("registry.txt: a table is listed twice")
    order = {name: i for i, name in enumerate(registry)}

    groups = {}
    tables = {}
    for path in sorted(tables_dir.glob("*.toml")):
        stem = path.stem
        if not re.match(r"^[a-z][a-z0-9_]*$", stem):
            raise DeclarationError(f"{path.name}: declaration files are named in lower snake_case")
        if stem == "table_registry":
            raise DeclarationError(f"{path.name}: the name is taken by the generated registry")
        try:
            data = tomllib.loads(path.read_text(encoding="utf-8"))
        except tomllib.TOMLDecodeError as error:
            raise DeclarationError(f"{path.name}: {error}") from None
        unknown = set(data) - {"table"}
        if unknown:
            raise DeclarationError(f"{path.name}: unknown top-level key {sorted(unknown)[0]!r}; tables are [[table]]")
        entries = data.get("table")
        if not isinstance(entries, list) or not entries:
            raise DeclarationError(f"{path.name}: declares no [[table]]")
        group = []
        for entry in entries:
            table = Table(path, entry)
            if table.sql_name not in order:
                raise DeclarationError(f"{table.where}: {table.sql_name!r} is not in registry.txt")
            if table.sql_name in tables:
                raise DeclarationError(f"{table.where}: {table.sql_name!r} is declared in {tables[table.sql_name].source.name} too")
            tables[table.sql_name] = table
            group.append(table)
        groups[stem] = group

    declared = sorted(tables.values(), key=lambda t: order[t.sql_name])
    type_names = {}
    index_names = {}
    positions = {}
    for table in declared:
        names = [table.row, table.table_type] + ([table.companion_name] if table.companion else [])
        for name in names:
            if name in type_names:
                raise DeclarationError(f"{table.where}: the C++ type {name} is generated for {type_names[name]} too")
            type_names[name] = table.where
        for index in table.indexes:
            if index["name"] in index_names:
                raise DeclarationError(f"{table.where}: index {index['name']} is declared by {index_names[index['name']]} too")
            index_names[index["name"]] = table.where
            if index["order"]:
                if index["order"] in positions:
                    raise DeclarationError(f"{table.where}: index order {index['order']} is taken by {positions[index['order']]}")
                positions[index["order"]] = index["name"]
    return groups, declared


# --- C++ ---------------------------------------------------------------------

HEADER_NOTE = "// Generated by tools/tablegen from {source}; edit the declaration, not this file."


def getter(column: Column) -> str:
    if column.kind in ("TEXT", "DATETIME") or column.nullable:
        return f"  const {column.cpp_type}& {column.cpp_name}() const {{ return m_{column.cpp_name}; }}"
    return f"  {column.cpp_type} {column.cpp_name}() const {{ return m_{column.cpp_name}; }}"


def free_name(base: str, taken) -> str:
    name = base
    while name in taken:
        name += "_"
    return name


def render_header(stem: str, group, namespace: str) -> str:
    out = [HEADER_NOTE.format(source=f"{stem}.toml"), "#pragma once", '#include "database/sql/generated_table.h"', "",
           f"namespace {namespace} {{", ""]
    if not namespace.startswith("zelk::"):
        out += ["using zelk::DateTime;", "namespace sql = zelk::sql;", ""]
    for table in group:
        out.append(f"class {table.table_type};")
    out.append("")
    for table in group:
        cols = table.columns
        # Row type.
        out.append(f"// One row of {quote_id(table.sql_name)}.")
        out.append(f"class {table.row} {{")
        out.append(" public:")
        out.append(f"  using Table = {table.table_type};")
        params = ", ".join(f"{c.cpp_type} {c.cpp_name}" for c in cols)
        out.append(f"  {'explicit ' if len(cols) == 1 else ''}{table.row}({params});")
        out.append("")
        out.extend(getter(c) for c in cols)
        out.append("")
        out.append(f"  bool operator==(const {table.row}& other) const = default;")
        out.append("  std::size_t hash() const;")
        out.append("  QString toString() const;")
        out.append("  std::vector<sql::FieldValue> fieldValues() const;")
        out.append("")
        out.append(" private:")
        out.extend(f"  {c.cpp_type} m_{c.cpp_name};" for c in cols)
        out.append("};")
        out.append("")
        # Companion.
        if table.companion:
            required = [c for c in cols if c.required and c.field not in table.insert_omit and c.field not in table.insert_fixed]
            out.append(f"// The values of one insert or update of {quote_id(table.sql_name)}, each present or absent.")
            out.append(f"struct {table.companion_name} {{")
            out.append(f"  using Table = {table.table_type};")
            out.append("")
            for c in cols:
                out.append(f"  sql::Value<{c.cpp_type}> {c.cpp_name}{{}};")
            out.append("  sql::Value<std::int64_t> rowid{};")
            out.append("")
            params = ", ".join(f"{c.cpp_type} {c.cpp_name}" for c in required)
            notes = []
            if table.insert_omit:
                notes.append("never sets " + ", ".join(table.insert_omit))
            if table.insert_fixed:
                notes.append("always sets " + ", ".join(f"{k} = {v}" for k, v in table.insert_fixed.items()))
            out.append("  // Takes the columns an insert must give" + ("; " + "; ".join(notes) if notes else "") + ".")
            out.append(f"  static {table.companion_name} insert({params});")
            if table.copy_with:
                out.append("  // A copy in which every slot present in `changes` replaces this one's.")
                out.append(f"  {table.companion_name} copyWith(const {table.companion_name}& changes) const;")
            out.append("  std::vector<sql::Slot> slotValues() const;")
            out.append("  sql::ColumnValues toColumns() const;")
            out.append("  QString toString() const;")
            out.append(f"  bool operator==(const {table.companion_name}& other) const = default;")
            out.append("};")
            out.append("")
        # Table definition.
        out.append(f"class {table.table_type} {{")
        out.append(" public:")
        out.append(f"  using Row = {table.row};")
        if table.companion:
            out.append(f"  using Companion = {table.companion_name};")
        out.append("  static const sql::TableSpec& tableSpec();")
        out.append(f"  static {table.row} readRow(const sql::ResultRow& row, std::string_view tablePrefix = {{}});")
        out.append("  // Straight from a running select of the table's columns, in order.")
        out.append(f"  static {table.row} readRow(const sql::StatementRow& row);")
        out.append("")
        out.extend(f"  static const sql::Column {c.cpp_name};" for c in cols)
        out.append("};")
        out.append("")
    out.append(f"}}  // namespace {namespace}")
    return "\n".join(out) + "\n"


def render_source(stem: str, group, namespace: str, include_dir: str) -> str:
    out = [HEADER_NOTE.format(source=f"{stem}.toml"), f'#include "{include_dir}/{stem}.h"', "",
           '#include "database/sql/statement_row.h"', '#include "database/sql/table_runtime.h"', "", f"namespace {namespace} {{", "", "namespace generated {"]
    out.extend(f"extern const sql::TableSpec {t.spec_symbol};" for t in group)
    out.append("}  // namespace generated")
    out.append("")
    out.append("namespace {")
    out.append("")
    out.append("using sql::ColumnKind;")
    out.append("")
    for table in group:
        prefix = f"k{table.name}"
        out.append(f"constexpr sql::ColumnSpec {prefix}Columns[] = {{")
        for c in table.columns:
            default = cpp_string(c.default_sql) if c.default_sql is not None else "nullptr"
            constraint = cpp_string(c.constraint()) if c.constraint() is not None else "nullptr"
            out.append(f"    {{{cpp_string(c.field)}, {cpp_string(c.sql_name)}, ColumnKind::{KIND_ENUM[c.kind]}, "
                       f"{str(c.nullable).lower()}, {str(c.autoincrement).lower()}, {default}, {c.since}, {constraint},")
            out.append(f"     {cpp_string(c.definition())},")
            out.append(f"     {cpp_string(table.add_column_sql(c))}}},")
        out.append("};")
        index_of = {c.field: i for i, c in enumerate(table.columns)}
        if table.primary_key:
            out.append(f"constexpr std::uint16_t {prefix}PrimaryKey[] = {{"
                       + ", ".join(str(index_of[f]) for f in table.primary_key) + "};")
        for n, key in enumerate(table.unique):
            out.append(f"constexpr std::uint16_t {prefix}Unique{n}[] = {{" + ", ".join(str(index_of[f]) for f in key) + "};")
        if table.unique:
            out.append(f"constexpr sql::KeySpec {prefix}UniqueKeys[] = {{"
                       + ", ".join(f"{{{prefix}Unique{n}, {len(key)}}}" for n, key in enumerate(table.unique)) + "};")
        if table.indexes:
            out.append(f"constexpr sql::IndexSpec {prefix}Indexes[] = {{")
            for index in table.indexes:
                out.append(f"    {{{cpp_string(index['name'])}, {cpp_string(index['sql'])}, {index['order']}}},")
            out.append("};")
        out.append("")
        out.append(f"std::vector<sql::FieldValue> read{table.name}Fields(const sql::ResultRow& row, std::string_view tablePrefix) {{")
        out.append(f"  return {table.table_type}::readRow(row, tablePrefix).fieldValues();")
        out.append("}")
        out.append("")
    out.append("}  // namespace")
    out.append("")
    for table in group:
        prefix = f"k{table.name}"
        cols = table.columns
        pk = f"{{{prefix}PrimaryKey, {len(table.primary_key)}}}" if table.primary_key else "{nullptr, 0}"
        out.append(f"const sql::TableSpec generated::{table.spec_symbol}{{")
        out.append(f"    .name = {cpp_string(table.name)},")
        out.append(f"    .sqlName = {cpp_string(table.sql_name)},")
        out.append(f"    .rowType = {cpp_string(table.row)},")
        out.append(f"    .rowText = {cpp_string(table.row_text)},")
        out.append(f"    .companionName = {cpp_string(table.companion_name) if table.companion else 'nullptr'},")
        out.append(f"    .since = {table.since},")
        out.append(f"    .columnData = {prefix}Columns,")
        out.append(f"    .columnCount = {len(cols)},")
        out.append(f"    .primaryKey = {pk},")
        out.append(f"    .uniqueKeyData = {prefix + 'UniqueKeys' if table.unique else 'nullptr'},")
        out.append(f"    .uniqueKeyCount = {len(table.unique)},")
        out.append(f"    .indexData = {prefix + 'Indexes' if table.indexes else 'nullptr'},")
        out.append(f"    .indexCount = {len(table.indexes)},")
        out.append(f"    .createSql = {cpp_string(table.create_sql())},")
        out.append(f"    .readTypedRow = &read{table.name}Fields,")
        out.append("};")
        out.append("")
        out.append(f"const sql::TableSpec& {table.table_type}::tableSpec() {{ return generated::{table.spec_symbol}; }}")
        out.append("")
        for i, c in enumerate(cols):
            out.append(f"const sql::Column {table.table_type}::{c.cpp_name}{{&generated::{table.spec_symbol}, {i}}};")
        out.append("")
        # Row.
        params = ", ".join(f"{c.cpp_type} {c.cpp_name}" for c in cols)
        inits = ", ".join(
            f"m_{c.cpp_name}({'std::move(' + c.cpp_name + ')' if c.kind == 'TEXT' or c.nullable else c.cpp_name})"
            for c in cols)
        out.append(f"{table.row}::{table.row}({params})")
        out.append(f"    : {inits} {{}}")
        out.append("")
        out.append(f"std::vector<sql::FieldValue> {table.row}::fieldValues() const {{")
        out.append("  return {" + ", ".join(f"sql::FieldValue(m_{c.cpp_name})" for c in cols) + "};")
        out.append("}")
        out.append("")
        out.append(f"std::size_t {table.row}::hash() const {{ return sql::hashFields(fieldValues()); }}")
        out.append("")
        out.append(f"QString {table.row}::toString() const {{ return sql::rowText(generated::{table.spec_symbol}, fieldValues()); }}")
        out.append("")
        out.append(f"{table.row} {table.table_type}::readRow(const sql::ResultRow& row, std::string_view tablePrefix) {{")
        out.append(f"  std::vector<sql::FieldValue> fields = sql::readFields(generated::{table.spec_symbol}, row, tablePrefix);")
        out.append(f"  return {table.row}{{" + ", ".join(f"fields[{i}].{TAKE[(c.kind, c.nullable)]}" for i, c in enumerate(cols)) + "};")
        out.append("}")
        out.append("")
        out.append(f"{table.row} {table.table_type}::readRow(const sql::StatementRow& row) {{")
        out.append(f"  return {table.row}{{" + ", ".join(f"row.{READ[(c.kind, c.nullable)]}({i})" for i, c in enumerate(cols)) + "};")
        out.append("}")
        out.append("")
        # Companion.
        if table.companion:
            name = table.companion_name
            required = [c for c in cols if c.required and c.field not in table.insert_omit and c.field not in table.insert_fixed]
            local = free_name("bundle", {c.cpp_name for c in cols})
            params = ", ".join(f"{c.cpp_type} {c.cpp_name}" for c in required)
            out.append(f"{name} {name}::insert({params}) {{")
            out.append(f"  {name} {local};")
            for c in required:
                value = f"std::move({c.cpp_name})" if c.kind == "TEXT" else c.cpp_name
                out.append(f"  {local}.{c.cpp_name} = {value};")
            for field, value in table.insert_fixed.items():
                column = table.by_field[field]
                out.append(f"  {local}.{column.cpp_name} = {value};")
            out.append(f"  return {local};")
            out.append("}")
            out.append("")
            if table.copy_with:
                local = free_name("copy", {c.cpp_name for c in cols} | {"changes"})
                out.append(f"{name} {name}::copyWith(const {name}& changes) const {{")
                out.append(f"  {name} {local} = *this;")
                for c in cols + [None]:
                    member = c.cpp_name if c else "rowid"
                    out.append(f"  if (changes.{member}.isPresent()) {local}.{member} = changes.{member};")
                out.append(f"  return {local};")
                out.append("}")
                out.append("")
            out.append(f"std::vector<sql::Slot> {name}::slotValues() const {{")
            out.append("  return {" + ", ".join(f"{c.cpp_name}.toSlot()" for c in cols) + ", rowid.toSlot()};")
            out.append("}")
            out.append("")
            out.append(f"sql::ColumnValues {name}::toColumns() const {{ return sql::toColumns(generated::{table.spec_symbol}, slotValues()); }}")
            out.append("")
            out.append(f"QString {name}::toString() const {{ return sql::companionText(generated::{table.spec_symbol}, slotValues()); }}")
            out.append("")
    out.append(f"}}  // namespace {namespace}")
    return "\n".join(out) + "\n"


def render_registry(declared) -> str:
    out = ["// Generated by tools/tablegen from registry.txt and the table declarations; do not edit.",
           '#include "database/project/tables/table_registry.h"', "", '#include "database/sql/table_spec.h"', "",
           "namespace zelk::db {", "", "namespace generated {"]
    out.extend(f"extern const sql::TableSpec {t.spec_symbol};" for t in declared)
    out.append("}  // namespace generated")
    out.append("")
    out.append("namespace {")
    out.append("")
    out.append("// Registry order: the order the database creates its tables in.")
    out.append("constexpr const sql::TableSpec* kTables[] = {")
    out.extend(f"    &generated::{t.spec_symbol}," for t in declared)
    out.append("};")
    indexes = []
    for rank, table in enumerate(declared):
        for n, index in enumerate(table.indexes):
            indexes.append(((0, index["order"]) if index["order"] else (1, rank, n), index["sql"]))
    indexes.sort(key=lambda item: item[0])
    out.append("")
    if indexes:
        out.append("// Positioned indexes first, in their declared positions; the rest in registry order.")
        out.append("constexpr const char* kIndexStatements[] = {")
        out.extend(f"    {cpp_string(sql)}," for _, sql in indexes)
        out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("std::span<const sql::TableSpec* const> registeredTables() { return kTables; }")
    out.append("")
    if indexes:
        out.append("std::span<const char* const> createIndexStatements() { return kIndexStatements; }")
    else:
        out.append("std::span<const char* const> createIndexStatements() { return {}; }")
    out.append("")
    out.append("const sql::TableSpec* findRegisteredTable(std::string_view sqlName) {")
    out.append("  for (const sql::TableSpec* table : kTables) {")
    out.append("    if (sqlName == table->sqlName) return table;")
    out.append("  }")
    out.append("  return nullptr;")
    out.append("}")
    out.append("")
    out.append("}  // namespace zelk::db")
    return "\n".join(out) + "\n"


def lower_camel(sql_name: str) -> str:
    """ai_prompt_history -> aiPromptHistory."""
    first, *rest = sql_name.split("_")
    return first + "".join(part[:1].upper() + part[1:] for part in rest)


ACCESSOR_MEMBERS = {"allTables", "table", "kTableCount"}


def accessor_names(declared, class_name: str):
    names = []
    for table in declared:
        name = lower_camel(table.sql_name)
        if name in CPP_KEYWORDS or name in ACCESSOR_MEMBERS or name == class_name:
            raise DeclarationError(f"{table.where}: the accessor name {name!r} is not usable in {class_name}")
        if name in names:
            raise DeclarationError(f"{table.where}: the accessor name {name!r} is generated for another table too")
        names.append(name)
    return names


def render_accessor_header(declared, class_name: str) -> str:
    names = accessor_names(declared, class_name)
    out = ["// Generated by tools/tablegen from registry.txt and the table declarations; do not edit.", "#pragma once",
           "#include <array>", "#include <cstddef>", "#include <memory>", "#include <vector>", "",
           "namespace zelk::sql {", "class Database;", "class BoundTableBase;", "template <class Table>",
           "class BoundTable;", "}  // namespace zelk::sql", "", "namespace zelk::db {", ""]
    out.extend(f"class {t.table_type};" for t in declared)
    out.append("")
    out.append("// One accessor per table, in registry order. Each table object is built on")
    out.append("// its first read and is the same object on every later read.")
    out.append(f"class {class_name} {{")
    out.append(" public:")
    out.append(f"  static constexpr std::size_t kTableCount = {len(declared)};")
    out.append("")
    out.append(f"  explicit {class_name}(sql::Database& database);")
    out.append(f"  ~{class_name}();")
    out.append(f"  {class_name}(const {class_name}&) = delete;")
    out.append(f"  {class_name}& operator=(const {class_name}&) = delete;")
    out.append("")
    out.extend(f"  sql::BoundTable<{t.table_type}>& {name}();" for t, name in zip(declared, names))
    out.append("")
    out.append("  // Every table object, in registry order.")
    out.append("  std::vector<sql::BoundTableBase*> allTables();")
    out.append("")
    out.append(" private:")
    out.append("  template <class Table>")
    out.append("  sql::BoundTable<Table>& table(std::size_t index);")
    out.append("")
    out.append("  sql::Database& m_database;")
    out.append("  std::array<std::unique_ptr<sql::BoundTableBase>, kTableCount> m_tables;")
    out.append("};")
    out.append("")
    out.append("}  // namespace zelk::db")
    return "\n".join(out) + "\n"


def render_accessor_source(declared, class_name: str, stem: str, groups, include_dir: str) -> str:
    names = accessor_names(declared, class_name)
    out = ["// Generated by tools/tablegen from registry.txt and the table declarations; do not edit.",
           f'#include "{include_dir}/{stem}.h"', "", '#include "database/sql/bound_table.h"']
    out.extend(f'#include "{include_dir}/{group}.h"' for group in sorted(groups))
    out += ["", "namespace zelk::db {", "", "template <class Table>",
            f"sql::BoundTable<Table>& {class_name}::table(std::size_t index) {{",
            "  std::unique_ptr<sql::BoundTableBase>& slot = m_tables[index];",
            "  if (!slot) slot = std::make_unique<sql::BoundTable<Table>>(m_database);",
            "  return static_cast<sql::BoundTable<Table>&>(*slot);", "}", "",
            f"{class_name}::{class_name}(sql::Database& database) : m_database(database) {{}}", "",
            f"{class_name}::~{class_name}() = default;", ""]
    for index, (table, name) in enumerate(zip(declared, names)):
        out.append(f"sql::BoundTable<{table.table_type}>& {class_name}::{name}() {{ return table<{table.table_type}>({index}); }}")
    out.append("")
    out.append(f"std::vector<sql::BoundTableBase*> {class_name}::allTables() {{")
    out.append("  return {")
    out.extend(f"      &{name}()," for name in names)
    out.append("  };")
    out.append("}")
    out.append("")
    out.append("}  // namespace zelk::db")
    return "\n".join(out) + "\n"


def write_if_changed(path: pathlib.Path, text: str) -> None:
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    temporary = path.with_name(path.name + ".tmp")
    temporary.write_text(text, encoding="utf-8")
    temporary.replace(path)


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tables", required=True, type=pathlib.Path, help="folder of the declarations and registry.txt")
    parser.add_argument("--out", required=True, type=pathlib.Path, help="folder for the generated sources")
    parser.add_argument("--stamp", type=pathlib.Path, help="file touched after every successful run")
    parser.add_argument("--namespace", default="zelk::db", help="C++ namespace of the generated types")
    parser.add_argument("--include-dir", default="database/project/tables",
                        help="folder the generated headers are included from")
    parser.add_argument("--no-registry", action="store_true", help="write no table_registry.cpp")
    parser.add_argument("--accessors", metavar="CLASS",
                        help="also write this class with one accessor per table, in registry order")
    args = parser.parse_args(argv)
    accessor_files = {}
    try:
        groups, declared = load(args.tables)
        if args.accessors:
            if not PASCAL.match(args.accessors):
                raise DeclarationError(f"--accessors {args.accessors}: the class name must be PascalCase")
            stem = snake_case(args.accessors)
            if stem in groups or stem == "table_registry":
                raise DeclarationError(f"{stem}.toml: the name is taken by the generated accessor class")
            accessor_files = {f"{stem}.h": render_accessor_header(declared, args.accessors),
                              f"{stem}.cpp": render_accessor_source(declared, args.accessors, stem, groups, args.include_dir)}
    except DeclarationError as error:
        print(f"tablegen: {error}", file=sys.stderr)
        return 1
    expected = set()
    for stem, group in groups.items():
        for name, text in ((f"{stem}.h", render_header(stem, group, args.namespace)),
                           (f"{stem}.cpp", render_source(stem, group, args.namespace, args.include_dir))):
            write_if_changed(args.out / name, text)
            expected.add(name)
    if not args.no_registry:
        write_if_changed(args.out / "table_registry.cpp", render_registry(declared))
        expected.add("table_registry.cpp")
    for name, text in accessor_files.items():
        write_if_changed(args.out / name, text)
        expected.add(name)
    # Sources of a declaration file that went away would otherwise linger.
    if args.out.is_dir():
        for stale in args.out.iterdir():
            if stale.suffix in (".h", ".cpp") and stale.name not in expected:
                stale.unlink()
    if args.stamp:
        args.stamp.parent.mkdir(parents=True, exist_ok=True)
        args.stamp.write_text("", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
