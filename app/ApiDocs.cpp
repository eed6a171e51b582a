#include "app/ApiDocs.h"

#include <cctype>
#include <stdexcept>
#include <string>

#include "app/ApiFamilies.h"

namespace {

// The anchor a Markdown viewer gives a heading.
std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (const char c : heading) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (c == ' ' || c == '-')
      anchor += '-';
  }
  return anchor;
}

}  // namespace

void WriteApiDocs(std::ostream& out, const ApiListing& listing, const HookList& hooks) {
  const std::vector<const ApiFamily*> families = listing.Families();
  std::string missing;
  for (const ApiFamily* family : families)
    if (!ApiFamilyDescription(family->name))
      missing += (missing.empty() ? "" : ", ") + family->name;
  if (!missing.empty())
    throw std::runtime_error("no description for the script interface famil" +
                             std::string(missing.find(',') == std::string::npos ? "y " : "ies ") +
                             missing + ": add a line for each to app/ApiFamilies.cpp");

  out << "# The script interface\n\n"
      << "Everything the game registers for scripts, family by family, as AngelScript\n"
      << "declarations. Written from the game's own registrations by `" << kApiDocsCommand << "`:\n"
      << "do not edit it by hand. How to use it is in [scripting.md](scripting.md); the same\n"
      << "declarations, for editors, are `content/as.predefined` (`make content`).\n\n"
      << "| Family | What it is |\n|---|---|\n";
  for (const ApiFamily* family : families)
    out << "| [" << family->name << "](#" << Anchor(family->name) << ") | "
        << ApiFamilyDescription(family->name) << " |\n";
  out << "| [Hooks](#hooks) | The names a script object's methods can be bound to. |\n";

  for (const ApiFamily* family : families) {
    out << "\n## " << family->name << "\n\n" << ApiFamilyDescription(family->name) << "\n\n```\n";
    WriteFamilyDeclarations(out, listing, *family);
    out << "```\n";
  }

  out << "\n## Hooks\n\n"
      << "`Hooks::Add(\"<hook>\", \"<method>\")`, called from a method of a script object,\n"
      << "binds that object's method, which must have the hook's declaration.\n\n"
      << "| Hook | Method declaration |\n|---|---|\n";
  for (const auto& hook : hooks) out << "| `" << hook.first << "` | `" << hook.second << "` |\n";
}
