// The help-topic table: which help page a command's help shows. Commands
// are grouped in runs of consecutive ids whose topics are consecutive too;
// a command that is not in the table is its own topic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The topic of a command id; an id the table lacks maps to itself.
uint32_t fwCommandHelpTopic(uint32_t commandId);

// The number of command ids the table holds.
size_t fwHelpTopicTableSize();
// Every topic the table names, once each, in ascending order.
std::vector<uint32_t> fwHelpTopicIds();
