// The file of a custom output and its header: two csv lines, or the tb0
// header with the custom-output block and one column per unit statistic.
#include <string>

#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "output/CsvField.h"
#include "output/CustomOutput.h"
#include "output/Tb0Header.h"

namespace {

// Headings of one unit under one statistic, in the order WriteStatistic writes its cells. The tb0
// suffixes are indexed by column, so ColumnsPerUnit must not exceed the number given here.
struct StatColumns {
  const char *csv;     // every heading followed by ","
  const char *tb0[3];  // suffixes of the tb0 column names, each with its blank
};

// HISTOGRAM falls to the default, with an empty string and null suffixes, because its headings
// depend on the bin bounds. Both header writers branch round this table for it; streaming a null
// suffix would be undefined.
StatColumns ColumnsOf(agg_stat stat) {
  switch (stat) {
    case AVERAGE: return {"mean,", {"_mean "}};
    case MAXIMUM: return {"maximum,", {"_max "}};
    case MINIMUM: return {"minimum,", {"_min "}};
    case MEDIAN: return {"median,", {"_median "}};
    case RANGE: return {"minimum,maximum,", {"_min ", "_max "}};
    case AGG_95CI: return {"5% quantile,95% quantile,", {"_5%_quantile ", "_95%_quantile "}};
    case QUARTILES: return {"25% quartile,50% quartile,75% quartile,", {"_25%_quartile ", "_50%_quartile ", "_75%_quartile "}};
    default: return {"", {}};
  }
}

// Fills the cell just left of the first unit label; the comma in the default keeps the labels in
// their columns.
const char *KindCell(spatial_agg space) {
  switch (space) {
    case BY_HRU:
    case BY_HRU_IN_GROUP: return "HRU:,";
    case BY_BASIN: return "SubBasin:,";
    case ENTIRE_WATERSHED: return "Watershed:,";
    case BY_HRU_GROUP: return "HRUGroup:,";
    default: return ",";
  }
}

const char *Tb0Prefix(spatial_agg space) {
  switch (space) {
    case BY_HRU:
    case BY_HRU_IN_GROUP: return "HRU_";
    case BY_BASIN: return "SubBasin_";
    case ENTIRE_WATERSHED: return "Watershed_";
    case BY_HRU_GROUP: return "HRUGroup_";
    default: return "";
  }
}

// The headings have to match the cells WriteRow puts before the statistics in csv form: time, date
// and hour for CONTINUOUS, time and period name for DAILY, MONTHLY and YEARLY.
const char *TimeHeadings(time_agg period) {
  switch (period) {
    case YEARLY: return "time,year,";
    case MONTHLY: return "time,month,";
    case DAILY: return "time,day,";
    case CONTINUOUS: return "time,day,hour,";
    default: return "";
  }
}

}  // namespace

// A custom output whose rows would be lost stops the run as a standard file does.
void CCustomOutput::WriteFileHeader(const optStruct &Options) {
  const char *const caller = "CCustomOutput::WriteFileHeader";
  if (!_file.Create(_fileName)) {
    ExitGracefully(std::string(caller) + ": Unable to create file " + _fileName, EXIT_FILE_OPEN_FAILED);
  }
  if (Options.output_format == OUTPUT_ENSIM) {
    WriteEnSimFileHeader(Options);
  } else {
    WriteCSVFileHeader();
  }
  // Tested once after the last header line, since the failure state covers every write since the
  // file was opened.
  if (_file.Failed()) { StopForFailedWrite(caller, _fileName); }
}

void CCustomOutput::WriteCSVFileHeader() {
  // KindCell takes the last of the leading time cells, so two empty cells go before it for
  // CONTINUOUS, whose rows start with three, and one for the longer periods.
  _stream << (_timeAgg == CONTINUOUS ? ",," : ",") << KindCell(_spaceAgg);
  const int columns = ColumnsPerUnit();
  for (int k = 0; k < _numUnits; k++) {
    // The label stands over the first of its unit's columns and the other columns stay blank:
    // QUARTILES has three, so three commas follow the label.
    _stream << CsvField(UnitLabel(k)) << std::string(static_cast<size_t>(columns), ',');
  }
  _stream << std::endl;

  _stream << TimeHeadings(_timeAgg);
  for (int k = 0; k < _numUnits; k++) {
    if (_aggStat != HISTOGRAM) {
      _stream << ColumnsOf(_aggStat).csv;
      continue;
    }
    // Bounds 0 and 10 with 5 bins give 0-2, 2-4 and so on to 8-10; at the last bin b + 1 equals
    // _numBins, which yields _histMax.
    for (int b = 0; b < _numBins; b++) {
      _stream << HistogramBinBound(_histMin, _histMax, _numBins, b) << "-"
              << HistogramBinBound(_histMin, _histMax, _numBins, b + 1) << ",";
    }
  }
  _stream << std::endl;
}

void CCustomOutput::WriteEnSimFileHeader(const optStruct &Options) {
  constexpr int CUSTOM_KEY_WIDTH = 22;  // values from column 23
  WriteTb0OpeningBlock(_stream, Options, CUSTOM_KEY_WIDTH);
  _stream << "#" << std::endl;
  // Forcings are totals or means over the step that ends at a row, states the values at its end.
  int format_code = 1;
  // The code chosen here is repeated under :ColumnFormat for each data column and has to agree
  // with the :Format line: -1 for forcings of single steps, 0 for states of single steps, 1 for
  // gathered periods.
  if (_varKind == VAR_FORCING_FUNCTION && _timeAgg == CONTINUOUS) {
    _stream << ":Format PeriodEnding " << std::endl;
    format_code = -1;
  } else if (_varKind == VAR_STATE_VAR && _timeAgg == CONTINUOUS) {
    _stream << ":Format Instantaneous" << std::endl;
    format_code = 0;
  } else {
    _stream << ":Format PeriodStarting" << std::endl;
  }
  _stream << "#" << std::endl;
  _stream << "# Custom output meta-data" << std::endl;
  _stream << "#" << std::endl;
  _stream << ":Variable             " << _varName << std::endl;
  _stream << ":TemporalAggregation  " << _timeAggWord << std::endl;
  _stream << ":Statistic            " << _statWord << std::endl;
  _stream << ":SpatialAggregation   " << _spaceAggWord << std::endl;
  _stream << "#" << std::endl;
  _stream << ":ColumnMetaData" << std::endl;

  // Describes the first cell of a tb0 row as WriteRow writes it: a bare year for YEARLY, hence
  // int, and a date otherwise. CONTINUOUS puts date and hour in quotes, so they stay one cell
  // although blanks separate the cells.
  const char *first_name = "Date", *first_units = "date", *first_type = "date";
  if (_timeAgg == MONTHLY) {
    first_name = "MonthEnd";
    first_units = "months";
  } else if (_timeAgg == YEARLY) {
    first_name = "Year";
    first_units = "years";
    first_type = "int";
  }
  const bool counts = _aggStat == HISTOGRAM;
  const int columns = ColumnsPerUnit();

  _stream << "  :ColumnName " << first_name << " time ";
  for (int k = 0; k < _numUnits; k++) {
    // For an HRU labelled 7, QUARTILES gives HRU_7_25%_quartile, HRU_7_50%_quartile and
    // HRU_7_75%_quartile.
    const std::string prefix = Tb0Prefix(_spaceAgg) + UnitLabel(k);
    for (int c = 0; c < columns; c++) {
      if (counts) {
        _stream << prefix << "_" << HistogramBinBound(_histMin, _histMax, _numBins, c) << "-"
                << HistogramBinBound(_histMin, _histMax, _numBins, c + 1) << " ";
      } else {
        _stream << prefix << ColumnsOf(_aggStat).tb0[c];
      }
    }
  }
  _stream << std::endl;
  // Units, types and formats each need this many entries after the two for date and model time, or
  // they would no longer line up with the names above.
  const int data_columns = _numUnits * columns;
  _stream << "  :ColumnUnits " << first_units << " days";
  for (int c = 0; c < data_columns; c++) { _stream << " " << (counts ? "count" : _varUnits); }
  _stream << std::endl;
  _stream << "  :ColumnType " << first_type << " float";
  for (int c = 0; c < data_columns; c++) { _stream << " " << (counts ? "int" : "float"); }
  _stream << std::endl;
  _stream << "  :ColumnFormat 0 0";
  for (int c = 0; c < data_columns; c++) { _stream << " " << format_code; }
  _stream << std::endl;
  _stream << ":EndColumnMetaData" << std::endl;
  _stream << "#" << std::endl;
  _stream << ":EndHeader" << std::endl;
}
