#ifndef PV_TOOLS_COMMON_RDA_ARGS_H_
#define PV_TOOLS_COMMON_RDA_ARGS_H_

// The arguments of an rda subcommand, read alike for every subcommand: each
// names the options it knows next to its own code, and one reader takes
//
//   --name VALUE, --name=VALUE   an option that takes a value
//   --name                       a flag
//   --help, -h                   the subcommand's help instead of its work
//   --                           what follows is positional, "-x" too
//
// and everything else (a lone "-" too) as a positional argument. Wrong
// usage ends the subcommand with exit code 2 (kUsageError).

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/common/status.h"

namespace pv {
// For SubcommandCall::Read: one positional argument or more.
constexpr size_t kOneOrMore = static_cast<size_t>(-1);

// An option a subcommand knows: "--def" and whether it takes a value.
struct Option {
  std::string_view name;
  bool takes_value;
};

// One call of a subcommand: its name and help text, and the arguments that
// follow its name on the command line.
class SubcommandCall {
 public:
  SubcommandCall(std::string_view name, std::string_view usage, std::vector<std::string> args)
      : name_(name), usage_(usage), args_(std::move(args)) {}

  // Reads the arguments with the options the subcommand knows; it wants
  // `positional` positional arguments (kOneOrMore: at least one) and says
  // `wrong_count` when there are more or fewer. Ok when the subcommand is
  // to do its work. Otherwise the status the subcommand ends with: after
  // --help, with the help text on standard output, Status::Answered; after
  // wrong usage (an unknown option, a flag given a value, an option without
  // its value, the wrong number of positional arguments) a usage failure.
  Status Read(std::span<const Option> options, size_t positional, std::string_view wrong_count);

  const std::vector<std::string>& positional() const { return positional_; }
  // The value of an option, the last one when it was given more than once;
  // "" when it was not given.
  std::string Value(std::string_view option) const;
  // Every value of an option given more than once, in the order given.
  std::vector<std::string> Values(std::string_view option) const;
  // Whether a flag was given.
  bool Flag(std::string_view option) const;

  // Wrong usage found by the subcommand itself: the reason and where to
  // find help.
  Status UsageError(const std::string& why) const;

 private:
  std::string_view name_;
  std::string_view usage_;
  std::vector<std::string> args_;
  std::vector<std::string> positional_;
  std::vector<std::pair<std::string, std::string>> given_;  // option, value
};

// The value of --shown, a count of at most nine digits (0: all); false,
// leaving *shown alone, for anything else.
bool ParseShown(const std::string& text, int* shown);

// Wrong usage: why + " (nápověda: rda SUBCOMMAND --help)" ("rda --help"
// when `subcommand` is empty), exit code 2.
Status UsageFailure(const std::string& why, std::string_view subcommand);

}  // namespace pv

#endif  // PV_TOOLS_COMMON_RDA_ARGS_H_
