/*
 * Names the rule a finding breaks from its class name, using "marked" for a null or empty one, and
 * gives a fixed sentence for each known rule id.
 */
#include "findingrule.h"

#include "report.h"

std::string_view FindingRule(const TFinding &finding)
{
    return finding.Class && *finding.Class ? std::string_view(finding.Class) : std::string_view("marked");
}

std::string_view RuleDescription(std::string_view rule)
{
    struct TRule {
        std::string_view Id;
        std::string_view Text;
    };
    // The table is built once; the Ids are string_views, so they compare by content with the rule
    // asked for.
    static constexpr TRule Rules[] = {
        {"marked", "A byte or character that Sorvane's rules mark as not belonging in plain text."},
        {"invalid", "Bytes that are not valid UTF-8."},
        {"controls", "A control character."},
        {"invisible", "An invisible (default-ignorable) character."},
        {"bidi", "A bidirectional control character."},
        {"spaces", "A space character other than the ASCII space."},
        {"lookalikes", "A character that looks like another, more common one."},
        {"mojibake", "Characters that are the UTF-8 bytes of other text read through a single-byte code page."},
        {"typography", "A typographic character where plain ASCII is expected."},
        {"nonascii", "A character outside ASCII."},
        {"lineends", "A line end of another kind than .editorconfig's end_of_line asks for."},
        {"allowance", "An inline sorvane-allow that allows nothing on its lines (--strict)."},
    };
    // A linear search over the table. An id not in it gets a generic sentence rather than an empty
    // one.
    for (const TRule &known : Rules)
        if (known.Id == rule)
            return known.Text;
    return "A marked byte or character.";
}
