/*
 * Sorts a subcommand's arguments in one pass from left to right into positional ones and pairs of
 * option and value, and answers later questions from those pairs. Read must come first, since
 * Value, Values and Flag find nothing until it has filled given_. Flags go into the same list with
 * an empty value, so order and repetition are kept. Wrong usage is returned as a Status, and the
 * help text is the one thing written here directly.
 */
#include "tools/common/rda_args.h"

#include "support/platform.h"

namespace pv {

Status SubcommandCall::Read(std::span<const Option> options, size_t positional,
                            std::string_view wrong_count) {
  // Names must match whole: "--form" is not taken for "--format".
  auto known = [options](std::string_view name) -> const Option* {
    for (const Option& o : options) {
      if (o.name == name) return &o;
    }
    return nullptr;
  };
  // Both lists start empty, so a second Read does not add to the results of the first.
  positional_.clear();
  given_.clear();
  bool help = false;
  bool options_end = false;
  for (size_t i = 0; i < args_.size(); i++) {
    const std::string& a = args_[i];
    if (options_end || a.size() < 2 || a[0] != '-') {
      positional_.push_back(a);
      continue;
    }
    if (a == "--") {
      options_end = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      help = true;
      continue;
    }
    std::string name = a, value;
    // The cut is at the first "=", so "--def=a=b" gives the value "a=b".
    const size_t eq = a.find('=');
    const bool inline_value = eq != std::string::npos;
    if (inline_value) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    const Option* option = known(name);
    if (option != nullptr && option->takes_value) {
      if (!inline_value) {
        if (i + 1 >= args_.size()) {
          return UsageError("volba " + name + " potřebuje hodnotu");
        }
        // The next argument is consumed whatever it looks like, a leading "-" included, and the
        // loop does not see it again.
        value = args_[++i];
      }
      given_.emplace_back(name, value);
    } else if (option != nullptr && !inline_value) {
      given_.emplace_back(name, std::string());
    } else {
      return UsageError("neznámá volba " + a);
    }
  }
  // Answered before the count is checked, so help needs no file name. An unknown option has
  // already returned above.
  if (help) {
    GetEnv()->WriteStdout(usage_);
    return Status::Answered();
  }
  const bool count_right =
      positional == kOneOrMore ? !positional_.empty() : positional_.size() == positional;
  if (!count_right) return UsageError(std::string(wrong_count));
  return Status();
}

std::string SubcommandCall::Value(std::string_view option) const {
  for (auto it = given_.rbegin(); it != given_.rend(); ++it) {
    if (it->first == option) return it->second;
  }
  return std::string();
}

std::vector<std::string> SubcommandCall::Values(std::string_view option) const {
  std::vector<std::string> values;
  for (const auto& [name, value] : given_) {
    if (name == option) values.push_back(value);
  }
  return values;
}

// Looks at names alone, so it also tells an empty value from an option not given: after
// "--format=" Value is "" but Flag is true.
bool SubcommandCall::Flag(std::string_view option) const {
  for (const auto& [name, value] : given_) {
    if (name == option) return true;
  }
  return false;
}

Status SubcommandCall::UsageError(const std::string& why) const { return UsageFailure(why, name_); }

bool ParseShown(const std::string& text, int* shown) {
  // Nine digits reach at most 999999999, which fits an int, so stoi cannot throw. Signs and spaces
  // are refused as non-digits.
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  *shown = std::stoi(text);
  return true;
}

Status UsageFailure(const std::string& why, std::string_view subcommand) {
  std::string line = why + " (nápověda: rda ";
  if (!subcommand.empty()) line.append(subcommand).append(" ");
  return Status::Usage(line + "--help)");
}

}  // namespace pv
