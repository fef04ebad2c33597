/*
 * Asks the editorconfig library for the properties that apply to one file and maps the ones this
 * program knows onto TEditorConfigRules. A parse failure returns at once with only Error set.
 * Otherwise each name and value pair is checked in turn, and Any becomes true once a known pair is
 * applied.
 */
#include "editorconfig.h"

#include <editorconfig/editorconfig.h>

#include <string_view>

namespace {

// The library's handle, destroyed on every way out.
struct THandle {
    editorconfig_handle Handle = editorconfig_handle_init();
    ~THandle() { editorconfig_handle_destroy(Handle); }
};

} // namespace

TEditorConfigRules LookUpEditorConfig(const std::string &absolutePath)
{
    TEditorConfigRules rules;
    THandle handle;
    const int status = editorconfig_parse(absolutePath.c_str(), handle.Handle);
    if (status != 0) {
        const char *file = editorconfig_handle_get_err_file(handle.Handle);
        // A positive status is shown as a line number after the failing file's name; other
        // failures take the library's message.
        rules.Error = status > 0 && file ? std::string(file) + ":" + std::to_string(status) + ": cannot be parsed"
                                         : std::string(".editorconfig: ") + editorconfig_get_error_msg(status);
        return rules;
    }
    const int count = editorconfig_handle_get_name_value_count(handle.Handle);
    for (int i = 0; i < count; ++i) {
        const char *namePointer = nullptr;
        const char *valuePointer = nullptr;
        editorconfig_handle_get_name_value(handle.Handle, i, &namePointer, &valuePointer);
        // The library gives names and most values in lower case.
        const std::string_view name = namePointer ? namePointer : "";
        const std::string value = valuePointer ? valuePointer : "";
        if (name == "charset" && (value == "utf-8" || value == "utf-8-bom")) {
            rules.Encoding = TEncoding::Utf8;
        } else if (name == "charset" && value == "latin1") {
            rules.Encoding = TEncoding::Bytes;
        } else if (name == "indent_style" && value == "tab") {
            rules.AllowTab = true;
        } else if (name == "end_of_line" && (value == "lf" || value == "crlf" || value == "cr")) {
            rules.EndOfLine = value == "lf" ? TLineEndStyle::Lf : value == "crlf" ? TLineEndStyle::CrLf : TLineEndStyle::Cr;
        } else if (name == "sorvane_allow") {
            TSettingValue<std::vector<char32_t>> allow = ParseAllowSetting(value, ".editorconfig");
            if (!allow.Ok()) {
                // The pair is skipped without setting Any, and a later error replaces this one.
                rules.Error = allow.Error + " (key sorvane_allow, for " + absolutePath + ")";
                continue;
            }
            rules.Allow = std::move(allow.Value);
        } else if (name == "sorvane_mark") {
            TMarkClasses classes = DefaultMarkClasses;
            std::string bad;
            // The value "default" keeps DefaultMarkClasses without parsing.
            if (value != "default" && !ParseMarkClasses(value, classes, bad)) {
                rules.Error = ".editorconfig: the value \"" + value + "\" of \"sorvane_mark\" is not valid: \"" + bad
                              + "\" is not a class (for " + absolutePath + ")";
                continue;
            }
            rules.Mark = classes;
        } else {
            // Unknown names, and known names with unrecognised values, change nothing.
            continue;
        }
        rules.Any = true;
    }
    return rules;
}
