// What a path can be that is no file to read, in the words that both
// systems' error lines and rules-file problems use, so that the two
// programs say the same of the same thing.
#pragma once

namespace qvrc {

constexpr char A_DIRECTORY[] = "a directory";
constexpr char A_PIPE[] = "a pipe or FIFO, not a file";
constexpr char A_DEVICE[] = "a device, not a file";
constexpr char A_SOCKET[] = "a socket, not a file";
constexpr char A_LINK_TO_NOTHING[] = "a link to nothing";
// The rules file that is a pipe, a socket or a device: never opened for
// reading, since a FIFO would hold every scan until a writer came.
constexpr char RULES_NOT_A_FILE[] = "not a file (a pipe or a device)";

}  // namespace qvrc
