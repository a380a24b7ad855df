// The shared object is the whole core archive (facade and C entry points) plus whatever it reaches;
// the version script next to this file keeps everything but the facade out of the dynamic table.
