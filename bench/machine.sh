#!/usr/bin/env bash
# Prints one line naming the date and the machine, for benchmark reports.
cpu=$(grep -m1 "model name" /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
mem=$(free -g | awk '/^Mem:/ { print $2 }')
echo "Run $(date '+%Y-%m-%d %H:%M %Z') on ${cpu:-unknown CPU}, $(nproc) cores, ${mem} GB RAM, Linux $(uname -r)."
