// The batch program's --help, in the shape of the GNU tools' help: the usages, the options in
// groups with their descriptions wrapped to 80 columns, the exit statuses.
#pragma once

#include <string>
#include <string_view>

namespace unionbound {

// The text wrapped at spaces into lines of at most `width` characters, each but the first
// indented by `indent` spaces (the first line's start is the caller's). A word longer than a line
// stands alone on its line.
std::string WrappedText(std::string_view text, std::size_t first_column, std::size_t indent,
                        std::size_t width);

// The whole help, ending in a newline.
std::string BatchHelpText();

}  // namespace unionbound
