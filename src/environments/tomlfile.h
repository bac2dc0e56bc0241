#ifndef ENVIRONMENTS_TOMLFILE_H
#define ENVIRONMENTS_TOMLFILE_H

#include "environments/smallfile.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Parse errors come back as values; no stream formatting is linked in.
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#define TOML_ENABLE_WINDOWS_COMPAT 0
#define TOML_FLOAT_CHARCONV 1
#include <toml++/toml.h>

using TomlNode = toml::node_view<const toml::node>;

// A project or settings file: absent, or present and read, or present and broken (not
// TOML, truncated, binary, too large, unreadable), which gives no environment.
struct TomlFile
{
    bool present = false;
    std::optional<toml::table> table;
    bool broken() const { return present && !table; }
};

TomlFile readToml(const QString &path);

// A key of the file's top table; nothing when the file has none.
TomlNode at(const TomlFile &file, std::string_view key);

// A string's text, or empty.
QString text(TomlNode node);

#endif
