// A --json run, the same on every system: each FILE and FOLDER walked, and
// each line of standard input for "-", handed to the scanning threads as
// the walk finds it, every object written in the order named as soon as
// it and all before it are done. The system's part is the platform layer's
// (`Layer`):
//
//   using Entry = ...;  what its walk hands over for one file
//   bool Walk(const std::string& argument, ordered::Feed<Entry>& feed);
//       one FILE or FOLDER's files into `feed`, in order; false once
//       the feed wants no more
//   Entry Refused(const std::string& path, const std::string& problem);
//   size_t ReadInput(char* buffer, size_t size);  one read, 0 at the end
//   ScanResult ScanEntry(const Entry& entry, const ScanOptions& options);
//       on several threads at once
//   bool Write(const std::string& text);
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "core/batch.h"
#include "core/scan.h"
#include "measure/entropy.h"

namespace qvrc {

namespace json_run {

constexpr size_t INPUT_BLOCK = 64 * 1024;  // standard input is read this much at a time

// Every line of standard input, as it comes: written up to here before
// each wait for more, so that a program that hands over one path at a
// time gets each object before it sends the next.
template <typename Layer, typename Entry>
bool NameInputPaths(Layer& layer, ordered::Feed<Entry>& feed) {
    InputLines lines;
    auto named = [&](const std::string& path) {
        std::string problem = InputLineProblem(path);
        return problem.empty() ? layer.Walk(path, feed) : feed.Add(layer.Refused(path, problem));
    };
    std::vector<char> block(INPUT_BLOCK);
    for (;;) {
        feed.Flush();
        size_t got = layer.ReadInput(block.data(), block.size());
        if (got == 0) return lines.Finish(named);
        if (!lines.Feed(block.data(), got, named)) return false;
    }
}

template <typename Layer, typename Entry>
void NameFiles(Layer& layer, const ScanOptions& options, ordered::Feed<Entry>& feed) {
    for (const std::string& argument : options.files) {
        bool going =
            argument == PATHS_FROM_INPUT ? NameInputPaths(layer, feed) : layer.Walk(argument, feed);
        if (!going) return;
    }
}

}  // namespace json_run

// JSON Lines in UTF-8, whatever the code page: they are for programs. Paths
// from standard input are UTF-8 too, one line in giving one line out. The
// exit code of the whole run.
template <typename Layer>
int RunJson(Layer& layer, const ScanOptions& options) {
    using Entry = typename Layer::Entry;
    unsigned jobs = JobsToUse(options.jobs), cores = JobsToUse(0);
    SetEntropyThreads(jobs < cores ? cores / jobs : 1);
    std::atomic<bool> failed{false};
    std::string text;  // the writer's, kept from batch to batch
    bool written = ScanInOrder<Entry>(
        options.jobs,
        [&](ordered::Feed<Entry>& feed) { json_run::NameFiles(layer, options, feed); },
        [&](Entry& entry) {
            ScanResult result = layer.ScanEntry(entry, options);
            if (result.exitCode != EXIT_SCANNED) failed = true;
            return std::move(result.text);
        },
        [&](const std::vector<std::string>& batch) {
            text.clear();
            for (const std::string& object : batch) text += object;
            return text.empty() || layer.Write(text);
        });
    if (!written) return EXIT_FILE_ERROR;
    return failed ? EXIT_FILE_ERROR : EXIT_SCANNED;
}

}  // namespace qvrc
