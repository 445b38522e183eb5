#pragma once
// The station data file, written: one text line per list item, fields joined by
// ',', numbers through FloatToStrFmt with a fixed number of decimals per field.
//
//   *<station>                                       station line
//   CONTROL,make,model,serial,A,B,prism const,ppm     header lines
//   observer,recorder
//   weather
//   1:<name>,<TAB>2:<name>, ... five to a line         point list (always one line)
//   =<k+1>                                           per set: mark line
//   status,instHeight,temperature,pressure,start,end  set line
//   +id,nH,nV,nS,targetHeight,prism,t,p,x,y,z         per record: target line
//   status,L,R,2C,mean                                direction line (nH > 0)
//   status,ZL,ZR,index error,mean                     zenith line (nV > 0)
//   status,L1..LnS,R1..RnS,range mm,mean              distance line (nS > 0)
//   @<station>                                       result mark line
//   name,dir,n,zenith,n,slope,n[,horiz,dh,n]          one result line per target
//
// No field ever breaks its line: in texts that end up inside a field, ',' (and
// ':' in target names) become '_', and line breaks and other control characters
// become blanks.

#include <string>
#include <vector>

#include "records/observation_records.h"

// The whole file: station line, header, point list, every set, result section.
// The station values rest on the readings as the file keeps them (rounded to the
// written decimals), so a station read back writes the same bytes again.
std::vector<std::string> StationToLines(const std::vector<std::string>& points, const TstnHeader& header,
                                        const TstnSurveydata& data);

// Header lines 2 to 4 from header fields 0-7, 8-9 and 10.
std::vector<std::string> StationHeaderToLines(const TstnHeader& header);

// The set mark line ("=" k + 1), the set line and the set's target blocks.
std::vector<std::string> RoundToLines(const Tgeneral1Set& set, int k);

// Writes the lines to the file, each ended by CR LF. False when the file cannot
// be written.
bool SaveStationLines(const std::string& fileName, const std::vector<std::string>& lines);
