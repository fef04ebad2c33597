// The rule a finding breaks, for reports that group findings by rule
// (SARIF's rules, annotation titles): one rule per class of finding.
#pragma once

#include <string_view>

struct TFinding;

// The finding's rule id. Every finding is of the one class "marked" until
// findings carry a class of their own; then this returns that class.
std::string_view FindingRule(const TFinding &finding);
// A sentence describing the rule, for SARIF's rule list.
std::string_view RuleDescription(std::string_view rule);
